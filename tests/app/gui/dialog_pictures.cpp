// Takes a picture of every page of the parameter dialog and of Preferences at the dialog font
// sizes 13 and 20: dialog_pictures OUTPUT_FOLDER (run under xvfb-run, or offscreen).
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <memory>

#include "app/gui/dialogs/param_dialog.h"
#include "app/gui/dialogs/preferences.h"
#include "dialog_fixture.h"

namespace {

void save(mv::ParamDialog& dialog, const QString& path) {
    dialog.show();
    QApplication::processEvents();
    if (!dialog.grab().save(path)) std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
    std::printf("%s %dx%d\n", qPrintable(path), dialog.width(), dialog.height());
    dialog.reject();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    mv::test::RecordingServices services;
    for (int size : {13, 20}) {
        auto setup = std::make_unique<mv::test::ParamSetup>(size);
        // The table's pages, then the dialog's own "Deconvolution" page.
        const int pages = setup->pages.pageSizes[0];
        for (int page = 0; page <= pages; ++page) {
            setup->descriptor.look.currentPage = static_cast<uint8_t>(page);
            mv::ParamDialog dialog(nullptr, setup->descriptor, services);
            const QString name =
                page < pages
                    ? QString::fromUtf8(setup->pages.pageNames[page]).toLower().replace(' ', '-')
                    : QStringLiteral("deconvolution");
            save(dialog, QStringLiteral("%1/param-%2-%3-%4.png")
                             .arg(folder)
                             .arg(size)
                             .arg(page + 1)
                             .arg(name));
        }
        // Preferences always use 13; the second picture shows them at 20 to prove the layout.
        mv::PreferencesSpec prefs;
        buildPreferences(prefs, setup->descriptor);
        prefs.settings.fontSize = size;
        mv::ParamDialog dialog(nullptr, prefs.dialog(), services);
        save(dialog, QStringLiteral("%1/preferences-%2.png").arg(folder).arg(size));
    }
    for (const auto& m : services.messages) std::printf("message: %s\n", qPrintable(m.text));
    return 0;
}
