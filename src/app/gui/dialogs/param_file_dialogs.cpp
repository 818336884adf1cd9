#include <QWidget>
#include <filesystem>

#include "app/gui/dialogs/param_dialogs.h"
#include "base/path_names.h"
#include "params/param_files.h"
#include "platform/paths.h"
#include "shell/settings.h"

namespace mv {

namespace {

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// The chosen file's name without its folder, cut at its last '.'.
std::string baseName(const std::string& path) {
    std::string name = afterLastSeparator(path);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

ParamFileRequest requestFor(const GuiDialog& descriptor, bool save) {
    ParamFileRequest request;
    request.save = save;
    request.directory = QString::fromStdString(descriptor.settings.paramDirectory);
    request.filter = paramFileFilter(descriptor);
    request.pattern =
        QStringLiteral("*.") + QString::fromStdString(descriptor.look.fileExt).toLower();
    request.defaultSuffix = QString::fromStdString(descriptor.look.fileExt);
    return request;
}

void showError(DialogServices& services, const std::string& text) {
    services.message(nullptr, QStringLiteral("Error"), QString::fromStdString(text));
}

}  // namespace

QString paramFileFilter(const GuiDialog& descriptor) {
    return QString::fromStdString(descriptor.look.fileTypeName) + QStringLiteral(" Files (*.") +
           QString::fromStdString(descriptor.look.fileExt).toUpper() + QStringLiteral(")");
}

int prepareParamFiles(const GuiDialog& descriptor, DialogServices& services) {
    if (isDirectory(descriptor.settings.paramDirectory)) return 1;
    std::error_code ec;
    std::filesystem::create_directory(descriptor.settings.paramDirectory, ec);
    if (isDirectory(descriptor.settings.paramDirectory)) return 1;
    services.message(nullptr, QStringLiteral("Exiting on error"),
                     QStringLiteral("Could not create parameter file space"));
    return 0;
}

void walkUpParamDirectory(const GuiDialog& descriptor) {
    std::string& dir = descriptor.settings.paramDirectory;
    while (!dir.empty() && !isDirectory(dir)) {
        const bool rooted = dir[0] == '/';
        if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
        bool found = false;
        std::string parent = beforeLastSeparator(dir, &found);
        if (!found) break;
        if (parent.empty() && rooted) parent.assign(1, '/');
        if (parent == dir) break;
        dir = parent;
    }
}

int readParamFile(QWidget* owner, const GuiDialog& descriptor, DialogServices& services) {
    walkUpParamDirectory(descriptor);
    const std::string path =
        services.chooseParamFile(owner, requestFor(descriptor, false)).toStdString();
    if (path.empty()) return 0;
    std::string error;
    ParamReadNotes notes;
    if (!readParamSection(kParamSection, descriptor.settings, path, &error, &notes)) {
        showError(services, error);
        return 0;
    }
    if (!notes.lines.empty()) {
        // Read as always; what was doubtful is said once, every row in one box.
        std::string text = path + ":";
        for (const std::string& line : notes.lines) text += "\n" + line;
        services.message(owner, QStringLiteral("Warning"), QString::fromStdString(text));
    }
    descriptor.look.currentFileName = baseName(path);
    return 1;
}

int saveParamFile(QWidget* owner, const GuiDialog& descriptor, DialogServices& services) {
    walkUpParamDirectory(descriptor);
    ParamFileRequest request = requestFor(descriptor, true);
    request.proposedName = QString::fromStdString(descriptor.look.currentFileName);
    std::string path = services.chooseParamFile(owner, request).toStdString();
    if (path.empty()) return 0;
    // A name typed without extension gets the parameter files' own.
    if (afterLastSeparator(path).find('.') == std::string::npos)
        path += "." + descriptor.look.fileExt;
    std::string error;
    if (!writeParamSection(kParamSection, descriptor.settings, path, &error)) {
        showError(services, error);
        return 0;
    }
    descriptor.look.currentFileName = baseName(path);
    return 1;
}

}  // namespace mv
