/*
 * Builds the font a dialog is shown in from its settings and measures text in that font, so that
 * layout and drawing agree on sizes.
 */
#include "app/gui/dialogs/dialog_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cstring>

namespace mv {

namespace {

constexpr int kDefaultSize = 13;
constexpr int kSmallest = 6;
constexpr int kLargest = 72;

}  // namespace

bool hasFontFamily(const QString& family) {
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(), [&](const QString& f) {
        return f.compare(family, Qt::CaseInsensitive) == 0;
    });
}

QFont dialogFont(const DialogSpec& descriptor) {
    // The bounded length keeps the read inside the array when a name fills it without a
    // terminator.
    const QString face =
        QString::fromUtf8(descriptor.fontName, strnlen(descriptor.fontName, kFontNameSize));
    // Starting from the system font means an empty or unknown face keeps the system's family, with
    // only a sans-serif hint added.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!face.isEmpty() && hasFontFamily(face)) {
        font.setFamily(face);
    } else {
        font.setStyleHint(QFont::SansSerif);
    }
    const int size = descriptor.fontSize > 0 ? std::clamp(descriptor.fontSize, kSmallest, kLargest)
                                             : kDefaultSize;
    // Qt accepts only sizes above 0 here, which the range above ensures. Pixels, unlike points, do
    // not depend on the screen's resolution.
    font.setPixelSize(size);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

int textHeightOf(const QFont& font) {
    return QFontMetrics(font).height();
}

int textWidthOf(const QFont& font, const std::string& text) {
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
}

}  // namespace mv
