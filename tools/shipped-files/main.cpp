// tavolind-shipped-files: produces the files shipped in the program folder from their sources.
//   tavolind-shipped-files SOURCE_DIR OUTPUT_DIR
// SOURCE_DIR/texts/NAME.txt becomes OUTPUT_DIR/NAME.pdf, the background picture is drawn, and the
// SOURCE_DIR/StartUp tree is copied to OUTPUT_DIR/StartUp. Exit code 1 with a message on any failure.

#include "uPdfWriter.h"

#include <QDir>
#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>
#include <stdexcept>

namespace {

// Base names of the shipped PDFs; each needs SOURCE_DIR/texts/NAME.txt, and a missing one ends the
// run with exit code 1.
const char* const Documents[] = {"Hilfe", "SessionTimeout", "FileNotFound", "FileNotViewable", "DecryptError"};

QByteArray ReadFile(const QString& AName) {
    QFile f(AName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + AName.toStdString());
    return f.readAll();
}

void WriteFile(const QString& AName, const QByteArray& AData) {
    // The parent folders are created first; QSaveFile writes to a temporary file that commit
    // renames, so a failed write leaves any earlier output file in place.
    QDir().mkpath(QFileInfo(AName).absolutePath());
    QSaveFile f(AName);
    if (!f.open(QIODevice::WriteOnly) || f.write(AData) != AData.size() || !f.commit())
        throw std::runtime_error("cannot write " + AName.toStdString());
}

// A calm background for the main window: a diagonal blue-grey gradient with soft bands.
QByteArray BackgroundPng() {
    // The picture depends only on these constants and never on the input.
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(0xF3, 0xF6, 0xF9));
    gradient.setColorAt(1, QColor(0xD6, 0xDF, 0xE8));
    p.fillRect(image.rect(), gradient);
    p.setPen(Qt::NoPen);
    // Draws three ellipses, each smaller, lower and fainter than the last: i = 0 gives alpha 40
    // and radii 900 by 420 centred at (1200, 1050), and i = 2 gives alpha 20 and radii 660 by 300
    // at (840, 1170). Both centres lie below the 1000-pixel bottom edge, so only their upper arcs
    // show.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(255, 255, 255, 40 - 10 * i));
        p.drawEllipse(QPointF(1200 - 180 * i, 1050 + 60 * i), 900 - 120 * i, 420 - 60 * i);
    }
    // The painter must be ended before the image is saved.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode the background picture");
    return png;
}

void CopyTree(const QString& ASource, const QString& ATarget) {
    // Hidden files are included, but directories are not listed; WriteFile recreates folders from
    // each file's relative path, so empty folders are not copied.
    QDirIterator it(ASource, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        WriteFile(ATarget + u'/' + QDir(ASource).relativeFilePath(file), ReadFile(file));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // A wrong argument count exits with 2, which keeps it apart from the 1 used for failures.
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavolind-shipped-files SOURCE_DIR OUTPUT_DIR\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    try {
        for (const char* name : Documents) {
            const QList<TPdfBlock> blocks =
                ParseDocumentSource(QString::fromUtf8(ReadFile(source + QStringLiteral("/texts/%1.txt").arg(name))));
            // blocks.value(0) is the title block made from the source's first line; it also
            // becomes the document title.
            WriteFile(target + QStringLiteral("/%1.pdf").arg(name), MakeTextPdf(blocks.value(0).Text, blocks));
        }
        WriteFile(target + QStringLiteral("/Background.png"), BackgroundPng());
        CopyTree(source + QStringLiteral("/StartUp"), target + QStringLiteral("/StartUp"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavolind-shipped-files: %s\n", e.what());
        return 1;
    }
    return 0;
}
