// Prints the Markdown user manual into a PDF with a CJK font, without any TeX install:
// Qt's Markdown import laid out by QTextDocument, printed by QPdfWriter.
//
//   make_manual --out 软件说明书.pdf MANUAL.md
// Pictures are looked up next to the Markdown file; a picture that is missing is an error.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstdio>

namespace {
// Layout in pixels at 96 dpi on an A4 page: 794 x 1123.
const double PageWidth = 794;
const double PageHeight = 1123;
const double Margin = 68; // 18 mm

QFont bodyFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei")});
    font.setPixelSize(14);
    return font;
}

// Pictures no wider than the text; returns the names of pictures that cannot be read.
QStringList fitImages(QTextDocument& doc, const QString& baseDir, double maxWidth)
{
    QStringList missing;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QString file = QDir(baseDir).filePath(image.name());
            const QSize natural = QImageReader(file).size();
            if (!natural.isValid()) {
                missing << image.name();
                continue;
            }
            // Screenshots are taken at 1x; at most the text width, never enlarged.
            const double width = qMin<double>(natural.width() * 0.8, maxWidth);
            image.setWidth(width);
            image.setHeight(width * natural.height() / natural.width());
            image.setName(file);
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
    return missing;
}
// Tables with air in their cells and a light grid; paragraphs a little apart.
void styleBlocks(QTextDocument& doc)
{
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setCellPadding(4);
            format.setCellSpacing(0);
            format.setBorder(1);
            format.setBorderBrush(QColor(0x8a, 0x96, 0xa3));
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            table->setFormat(format);
        }
    }
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (block.textList() || format.nonBreakableLines())
            continue;
        format.setBottomMargin(qMax<qreal>(format.bottomMargin(), 6));
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

// Code spans and blocks: a monospace font whose Chinese glyphs are the simplified ones.
void useChineseMonospace(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.fontFixedPitch() && !block.blockFormat().nonBreakableLines())
                continue;
            format.setFontFamilies(QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC"),
                                               QStringLiteral("Noto Sans CJK SC")});
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}
} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int out = int(args.indexOf(QStringLiteral("--out")));
    if (out < 0 || out + 2 >= args.size()) {
        std::fprintf(stderr, "usage: make_manual --out FILE.pdf MANUAL.md\n");
        return 2;
    }
    const QString pdfFile = args.at(out + 1);
    const QString mdFile = args.at(out + 2);

    QFile md(mdFile);
    if (!md.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_manual: cannot read %s\n", qPrintable(mdFile));
        return 1;
    }
    QTextDocument doc;
    doc.setDefaultFont(bodyFont());
    doc.setDefaultStyleSheet(QStringLiteral("code { background-color: #f0f2f5; }"));
    doc.setMarkdown(QString::fromUtf8(md.readAll()), QTextDocument::MarkdownDialectGitHub);
    useChineseMonospace(doc);
    styleBlocks(doc);
    const QStringList missing = fitImages(doc, QFileInfo(mdFile).absolutePath(), PageWidth - 2 * Margin);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "make_manual: missing pictures: %s\n", qPrintable(missing.join(QStringLiteral(", "))));
        return 1;
    }
    doc.setDocumentMargin(Margin);
    doc.setPageSize(QSizeF(PageWidth, PageHeight));

    const QString tmp = pdfFile + QStringLiteral(".tmp");
    {
        QPdfWriter writer(tmp);
        writer.setTitle(QStringLiteral("砚澜雨算 软件说明书"));
        writer.setCreator(QStringLiteral("砚澜雨算"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(96);
        doc.print(&writer);
    }
    QFile::remove(pdfFile);
    if (!QFile::rename(tmp, pdfFile)) {
        std::fprintf(stderr, "make_manual: cannot write %s\n", qPrintable(pdfFile));
        return 1;
    }
    std::printf("%d pages in %s\n", doc.pageCount(), qPrintable(pdfFile));
    return 0;
}
