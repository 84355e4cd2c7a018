// Draws the area pictures of the zoned cities of the built-in formula data: one PNG per zone,
// named "province-city.png" as the program looks them up, showing the city's zone table (zone,
// districts, formulas) with the zone of the picture marked. No free map data is at hand, so the
// table stands in for a map.
//
//   area_pictures --out DIR DATA_DIR
#include "csv_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {
// One zone of a city: its city name in the storm table, the area text of its first row, and the
// formula titles without duplicates in row order.
struct Zone
{
    QString city;
    QString area;
    QStringList titles;
};

// A city published in zones: the province, the city name prefixes of its zones, a heading.
struct ZonedCity
{
    const char* province;
    std::vector<const char*> prefixes; // empty: every city of the province
    const char* heading;
};

// Every entry yields one picture per zone. The entry with no prefixes takes every city of its
// province as a zone.
const std::vector<ZonedCity> ZonedCities = {
    {"广东", {"广州"}, "广州市暴雨强度公式分区"}, {"广东", {"深圳", "深汕"}, "深圳市分流域暴雨强度公式"},
    {"天津", {"天津"}, "天津市暴雨分区"},         {"重庆", {}, "重庆市各区县暴雨强度公式"},
    {"江苏", {"南京"}, "南京市暴雨强度公式分区"},
};

// A zone list longer than this is drawn as a grid of names instead of a table.
const int MaxTableRows = 12;

// Throws when the file cannot be opened; main catches this and exits with 1.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

// Every row of the storm table (storm.csv and storm.<part>.csv), in file order.
std::vector<std::map<QString, QString>> readStorm(const QString& dataDir)
{
    // The pattern needs two dots, so storm.csv itself never matches and is prepended once, ahead
    // of the parts in name order.
    QStringList files = QDir(dataDir).entryList({QStringLiteral("storm.*.csv")}, QDir::Files, QDir::Name);
    files.prepend(QStringLiteral("storm.csv"));
    std::vector<std::map<QString, QString>> rows;
    for (const QString& name : files) {
        const CsvTable table = parseCsv(readText(QDir(dataDir).filePath(name)).toStdString());
        for (const CsvRecord& record : table.rows) {
            std::map<QString, QString> row;
            // Fields past the header are dropped, and missing trailing fields leave their columns
            // out of the row; a null field becomes a null QString.
            for (size_t i = 0; i < table.header.size() && i < record.size(); ++i)
                row[QString::fromStdString(table.header[i])] =
                    record[i] ? QString::fromStdString(*record[i]) : QString();
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// Escaping keeps a "<" or "&" in a name or source from breaking the markup.
QString escaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// One title per line.
QString lines(const QStringList& titles)
{
    QStringList out;
    for (const QString& t : titles)
        out << escaped(t);
    return out.join(QStringLiteral("<br/>"));
}

// Up to 12 zones become a three-column table with the current zone's row highlighted and marked.
// More zones become a grid of four names per row, followed by the current zone's details. For
// example, 14 zones give 4 rows, the last holding 2 names and 2 empty cells.
QString tableHtml(const ZonedCity& zc, const std::vector<Zone>& zones, const QString& current, const QString& source)
{
    QString html = QStringLiteral("<h3>%1</h3>").arg(escaped(QString::fromUtf8(zc.heading)));
    const bool grid = int(zones.size()) > MaxTableRows;
    if (!grid) {
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\" width=\"100%\" "
                               "style=\"border-collapse: collapse; border-color: #8a96a3;\">"
                               "<tr bgcolor=\"#dfe7f0\"><th width=\"17%\">分区</th><th width=\"41%\">适用范围</th>"
                               "<th>公式</th></tr>");
        for (const Zone& z : zones) {
            // Zones are matched by city name, which main keeps unique.
            const bool mark = z.city == current;
            html +=
                QStringLiteral("<tr%1><td>%2%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(mark ? QStringLiteral(" bgcolor=\"#ffe9a8\"") : QString(),
                         mark ? QStringLiteral("▶ ") : QString(), escaped(z.city), escaped(z.area), lines(z.titles));
        }
        html += QStringLiteral("</table>");
    } else {
        const int columns = 4;
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\" "
                               "style=\"border-collapse: collapse; border-color: #8a96a3;\">");
        for (size_t i = 0; i < zones.size(); i += columns) {
            html += QStringLiteral("<tr>");
            for (size_t k = i; k < i + columns; ++k) {
                if (k >= zones.size()) {
                    html += QStringLiteral("<td></td>");
                    continue;
                }
                const bool mark = zones[k].city == current;
                html +=
                    QStringLiteral("<td align=\"center\"%1>%2</td>")
                        .arg(mark ? QStringLiteral(" bgcolor=\"#ffe9a8\"") : QString(),
                             mark ? QStringLiteral("<b>▶ %1</b>").arg(escaped(zones[k].city)) : escaped(zones[k].city));
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
        for (const Zone& z : zones) {
            if (z.city == current)
                html += QStringLiteral("<p><b>%1</b>：%2<br/>公式：%3</p>")
                            .arg(escaped(z.city), escaped(z.area), escaped(z.titles.join(QStringLiteral("；"))));
        }
    }
    // Every picture ends with the source line and a note that the table is only a sketch.
    html += QStringLiteral("<p style=\"color:#555\">▶ 标出的是本公式的分区。出处：%1<br/>"
                           "示意表，非地图；分区边界以发布文件为准。</p>")
                .arg(escaped(source));
    return html;
}

// The width is fixed at 540 px and the height follows the laid-out content. 3780 dots per meter is
// about 96 dpi (3780 × 0.0254 ≈ 96).
QImage render(const QString& html)
{
    QTextDocument doc;
    QFont font;
    font.setFamilies(
        {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(14);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(14);
    doc.setHtml(html);
    doc.setTextWidth(540); // portrait, like the picture window
    const QSize size = doc.size().toSize();
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    doc.drawContents(&p);
    return image;
}
} // namespace

int main(int argc, char* argv[])
{
    // The offscreen platform lets it run without a display unless the caller chose a platform;
    // QGuiApplication is still needed for fonts and painting.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int out = int(args.indexOf(QStringLiteral("--out")));
    // "--out" must be followed by both DIR and DATA_DIR. With "prog --out d data", out is 1 and
    // out + 2 = 3 is still a valid index.
    if (out < 0 || out + 2 >= args.size()) {
        std::fprintf(stderr, "usage: area_pictures --out DIR DATA_DIR\n");
        return 2;
    }
    const QString outDir = args.at(out + 1);
    const QString dataDir = args.at(out + 2);
    try {
        const auto rows = readStorm(dataDir);
        QDir().mkpath(outDir);
        int written = 0;
        for (const ZonedCity& zc : ZonedCities) {
            const QString province = QString::fromUtf8(zc.province);
            std::vector<Zone> zones;
            QString source;
            for (const auto& row : rows) {
                // at() throws std::out_of_range when a row lacks the column, and the catch below
                // turns that into exit code 1.
                if (row.at(QStringLiteral("province")) != province)
                    continue;
                const QString city = row.at(QStringLiteral("city"));
                bool member = zc.prefixes.empty();
                for (const char* prefix : zc.prefixes)
                    member = member || city.startsWith(QString::fromUtf8(prefix));
                if (!member)
                    continue;
                // A city's first row creates its zone, so zones stay in first-seen order and take
                // their area from that row.
                auto it = std::find_if(zones.begin(), zones.end(), [&](const Zone& z) { return z.city == city; });
                if (it == zones.end()) {
                    zones.push_back({city, row.at(QStringLiteral("area")), {}});
                    it = zones.end() - 1;
                }
                const QString title = row.at(QStringLiteral("title"));
                if (!it->titles.contains(title))
                    it->titles << title;
                // The source of the zones (the newest publication), not of an old citywide formula.
                if (zones.size() > 1 || source.isEmpty())
                    source = row.at(QStringLiteral("source"));
            }
            // Fewer than two zones means the city is not zoned in the data, so the run fails.
            if (zones.size() < 2)
                throw std::runtime_error("no zones for " + std::string(zc.heading));
            for (const Zone& z : zones) {
                // All pictures of a city draw the same table and differ only in the marked zone.
                const QString file =
                    QDir(outDir).filePath(province + QLatin1Char('-') + z.city + QStringLiteral(".png"));
                if (!render(tableHtml(zc, zones, z.city, source)).save(file, "PNG"))
                    throw std::runtime_error("cannot write " + file.toStdString());
                ++written;
            }
        }
        std::printf("%d area pictures in %s\n", written, qPrintable(QDir::toNativeSeparators(outDir)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "area_pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
