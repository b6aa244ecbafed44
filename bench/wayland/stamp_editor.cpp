// An editor window that notes when its text changes: each change appends a line
// "<microseconds since the epoch> <text>" to the file named on its command line. The paste
// latency benchmark reads from it when a name typed by the program arrived.

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextStream>
#include <chrono>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    QFile log(QString::fromLocal8Bit(argv[1]));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        return 1;
    }
    QPlainTextEdit editor;
    editor.setWindowTitle(QStringLiteral("stamp editor"));
    editor.resize(500, 300);
    QObject::connect(&editor, &QPlainTextEdit::textChanged, [&] {
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        QTextStream(&log) << now << ' ' << editor.toPlainText().replace(QLatin1Char('\n'), ' ')
                          << '\n';
        log.flush();
    });
    editor.show();
    return QApplication::exec();
}
