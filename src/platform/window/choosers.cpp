/*
 * Runs Qt's colour and font dialogs for the platform choosers. It also converts between Qt colours
 * and the number form, which keeps red in the low byte, green in the next and blue in the third.
 * Cancelling either dialog gives an empty result.
 */
#include "platform/window/choosers.h"

#include <QColorDialog>
#include <QFontDialog>

#include "platform/window/qt_window_layer.h"

namespace quillon::platform::window {

QColor ColourFromNumber(std::int32_t bgr) {
    // Any negative number, not just kNoColour, gives an invalid colour.
    if (bgr < 0) {
        return {};
    }
    const auto value = static_cast<std::uint32_t>(bgr);
    // For example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

std::int32_t NumberFromColour(const QColor& colour) {
    if (!colour.isValid()) {
        return kNoColour;
    }
    // Converted to RGB first so that a colour held in another spec still gives its RGB components.
    const QColor rgb = colour.toRgb();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(rgb.red()) |
                                     (static_cast<std::uint32_t>(rgb.green()) << 8) |
                                     (static_cast<std::uint32_t>(rgb.blue()) << 16));
}

std::optional<std::int32_t> QtChoosers::ChooseColour(WindowHandle owner, std::int32_t start) {
    QColorDialog dialog(WidgetOf(owner));
    // The system chooser's own caption: an empty title would show the program's file name.
    dialog.setWindowTitle(QStringLiteral("Color"));
    if (start != kNoColour) {
        dialog.setCurrentColor(ColourFromNumber(start));
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return NumberFromColour(dialog.selectedColor());
}

std::optional<FontChoice> QtChoosers::ChooseFont(WindowHandle owner, const FontChoice& start) {
    QFont font(QString::fromStdString(start.face));
    // A size of zero or less leaves the font's default point size.
    if (start.points > 0) {
        font.setPointSize(start.points);
    }
    QFontDialog dialog(font, WidgetOf(owner));
    dialog.setWindowTitle(QStringLiteral("Font"));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QFont chosen = dialog.selectedFont();
    return FontChoice{chosen.family().toStdString(), chosen.pointSize()};
}

}  // namespace quillon::platform::window
