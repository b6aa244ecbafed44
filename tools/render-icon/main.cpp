// Renders an SVG icon to PNG files of the given square sizes, for desktops that want bitmaps.
//   render-icon ICON.svg OUT_FOLDER SIZE...   writes OUT_FOLDER/SIZExSIZE/apps/<name>.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: render-icon ICON.svg OUT_FOLDER SIZE...\n");
        return 2;
    }
    // Qt's GUI classes used below expect this application object to exist first.
    QGuiApplication application(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path icon(argv[1]);
    for (int i = 3; i < argc; ++i) {
        // A size that is not a number makes std::stoi throw, which ends the program.
        const int size = std::stoi(argv[i]);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // The image is cleared to transparent so that any area the SVG leaves unpainted stays
        // clear in the PNG.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The SVG is drawn across the whole image, so a non-square drawing is stretched to the
        // square.
        renderer.render(&painter);
        // Painting must be ended before the image is saved.
        painter.end();
        const std::string square = std::to_string(size) + "x" + std::to_string(size);
        const auto folder = std::filesystem::path(argv[2]) / square / "apps";
        std::filesystem::create_directories(folder);
        // The file is named after the SVG's stem. For example, icons/app.svg at size 48 goes to
        // OUT_FOLDER/48x48/apps/app.png.
        const auto out = folder / (icon.stem().string() + ".png");
        if (!image.save(QString::fromStdString(out.string()))) {
            std::fprintf(stderr, "render-icon: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    return 0;
}
