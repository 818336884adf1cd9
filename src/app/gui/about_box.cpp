/*
 * Builds the About box and shows the installed help page. The box is modal and lives only during
 * its call, while the help window outlives the call and is tracked through the caller's QPointer.
 * helpPagePath decides whether showHelp opens the page or warns.
 */
#include "app/gui/about_box.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "base/licence.h"

#ifndef MORVELAN_BUILD_DATE
// Must be a quoted string, since QStringLiteral takes only a literal.
#define MORVELAN_BUILD_DATE "unknown date"
#endif

namespace mv {

namespace {

// A dialog that only its OK button ends: Escape and the window's close button do nothing.
class AboutDialog : public QDialog {
  public:
    using QDialog::QDialog;
    // QDialog turns Escape into reject(), so an empty override disables the key. OK goes through
    // accept(), which still ends exec().
    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

QString aboutVersionLine() {
    return QStringLiteral("Quillon, Version %1").arg(QStringLiteral(MORVELAN_VERSION));
}

QString aboutNoticeLine() {
    return QStringLiteral("MORVELAN, postsynaptic current detection, %1. Built %2")
        .arg(QLatin1String(kLicenceName), QStringLiteral(MORVELAN_BUILD_DATE));
}

void showAboutBox(QWidget* parent) {
    AboutDialog box(parent);
    box.setObjectName(QStringLiteral("ABOUTBOX"));
    box.setWindowTitle(QStringLiteral("About MORVELAN"));
    auto* layout = new QVBoxLayout(&box);
    auto* version = new QLabel(aboutVersionLine(), &box);
    auto* notice = new QLabel(aboutNoticeLine(), &box);
    version->setObjectName(QStringLiteral("text1006"));
    notice->setObjectName(QStringLiteral("text1007"));
    for (QLabel* l : {version, notice}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    box.exec();
}

// The path is taken from the program's folder, not the working directory: a program in /opt/m/bin
// looks in /opt/m/share/morvelan.
QString helpPagePath() {
    const QString path =
        QDir(QCoreApplication::applicationDirPath())
            .absoluteFilePath(QStringLiteral("../share/morvelan/morvelan-help.html"));
    return QFileInfo::exists(path) ? QDir::cleanPath(path) : QString();
}

void showHelp(QWidget* parent, QPointer<QTextBrowser>& window) {
    const QString page = helpPagePath();
    if (page.isEmpty()) {
        QMessageBox::warning(parent, QStringLiteral("MORVELAN"),
                             QStringLiteral("The help page is not installed:\n%1")
                                 .arg(QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                      "/../share/morvelan/morvelan-help.html")));
        return;
    }
    // WA_DeleteOnClose deletes the window when it is closed and the QPointer then turns null, so
    // the next call creates a new one. A window still open is reused, and setSource brings it back
    // to the help page.
    if (!window) {
        window = new QTextBrowser(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(QStringLiteral("help"));
        window->setWindowTitle(QStringLiteral("MORVELAN Help"));
        window->setOpenExternalLinks(true);
        window->resize(640, 720);
    }
    window->setSource(QUrl::fromLocalFile(page));
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace mv
