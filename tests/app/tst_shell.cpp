// Menus, About box, help, the area picture window and the formula picture, driven through the
// main window on the fixture database.
#include "app_config.h"
#include "form_about.h"
#include "form_area_define.h"
#include "form_storm_calc.h"
#include "formula_picture.h"
#include "search_combo_box.h"
#include "test_config.h"
#include "window_startup.h"
#include "ui_services.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Every entry of a menu: "-" for a separator, else "caption|objectName".
QStringList entries(const QMenu* menu)
{
    // The & in a caption is kept, so the lists compare the raw captions that carry accelerator
    // markers.
    QStringList list;
    for (const QAction* a : menu->actions())
        list << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('|') + a->objectName());
    return list;
}

// Fills the picture with one solid colour, so a test can tell which file was shown by its pixel
// colour. QImage::save picks the format from the extension in path.
void writePicture(const QString& path, QSize size, QColor colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

bool dark(QRgb pixel)
{
    // qGray gives a value from 0 to 255. Black ink comes out as 0 and the white background as 255,
    // so 128 splits them.
    return qGray(pixel) < 128;
}

// Rows of the image that hold dark pixels between the columns x0 and x1.
QList<int> darkRows(const QImage& image, int x0, int x1, int y0, int y1)
{
    // x1 and y1 are exclusive, so darkRows(img, 0, 10, 0, 5) scans rows 0 to 4. The break stops at
    // the first dark pixel, so each row is listed at most once, and an empty list means the whole
    // band is light.
    QList<int> rows;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (dark(image.pixel(x, y))) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}
} // namespace

// Each private slot is one test, and init() and cleanup() run around it. The main window, its
// temporary folder and the recording UI services are shared through the members.
class TestShell : public QObject
{
    Q_OBJECT

private:
    RecordingUiServices m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Held so that cleanup() can close the window before the temporary folder that holds its data
    // is removed.
    std::unique_ptr<TFormStormCalc> m_window;

    QString appPath() const { return m_dir->filePath(QStringLiteral("app")); }
    QString res(const QString& name) const { return appPath() + QStringLiteral("/res/") + name; }

    // Creates app/res so picture lookups find the folder. The window sits at a fixed spot so the
    // area picture's position can be checked. Returns nullptr when the window is not exposed or
    // startup does not finish within qWaitFor's timeout, which QVERIFY(open()) reports as a
    // failure.
    TFormStormCalc* open()
    {
        StormCalcStartup s = fixtureStartup(*m_dir);
        QDir().mkpath(m_dir->filePath(QStringLiteral("app/res")));
        m_window = std::make_unique<TFormStormCalc>(s);
        m_window->move(100, 80);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        if (!QTest::qWaitFor([this] { return m_window->startupDone(); }))
            return nullptr;
        return m_window.get();
    }
    // Emits itemPicked directly, the same signal a user choice would send. A missing item fails
    // the test with its text as the message.
    void pick(const char* boxName, const QString& item)
    {
        auto* box = m_window->findChild<SearchComboBox*>(QString::fromLatin1(boxName));
        QVERIFY(box);
        const int i = box->findText(item);
        QVERIFY2(i >= 0, qPrintable(item));
        emit box->itemPicked(i);
    }
    // The province comes first because picking it reloads the city box, and the city is then
    // looked up in the new list.
    void pickCity(const QString& province, const QString& city)
    {
        pick("cbb_Province", province);
        pick("cbb_City", city);
    }
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(QString::fromLatin1(name)); }

private slots:
    // Installed once for the whole class. init() only clears the recorded calls.
    void initTestCase() { setUi(&m_ui); }
    void cleanupTestCase() { setUi(nullptr); }
    void init()
    {
        m_ui.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // The window closes before the folder is reset, in that order.
        if (m_window)
            m_window->close();
        m_window.reset();
        m_dir.reset();
    }

    // ------------------------------------------------------------ menus

    void menuBarAsListed()
    {
        QVERIFY(open());
        QStringList titles;
        for (const QAction* a : m_window->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"文件(&F)", "编辑(&E)", "工具(&T)", "帮助(&H)"}));
        const QList<QAction*> top = m_window->menuBar()->actions();
        QCOMPARE(entries(top[0]->menu()), (QStringList{"显示适用范围图示|menu_ShowAreaDefine", "-",
                                                       "编辑管道参数|menu_PipeInfo", "-", "退出|Menu_Exit"}));
        QCOMPARE(entries(top[1]->menu()), (QStringList{"保存公式图片(BMP格式)|BMP2", "保存公式图片(JPG格式)|mniJPG2",
                                                       "保存公式图片(PNG格式)|mniPNG2", "-", "添加新公式|Menu_AddNew",
                                                       "修改公式|menu_modify", "-", "删除公式|menu_Del"}));
        QCOMPARE(entries(top[2]->menu()), (QStringList{"雨水管优化计算|N12", "矩形(梯形)明沟计算|N13",
                                                       "暴雨强度曲线与设计雨型|mni_RainCurve"}));
        QCOMPARE(entries(top[3]->menu()), (QStringList{"帮助|Menu_help1", "检查更新...|Menu_Update", "-",
                                                       "加QQ讨论群|Menu_AddQQ", "-", "关于|Menu_About"}));
        QCOMPARE(entries(m_window->formulaPopupMenu()),
                 (QStringList{"保存公式图片(BMP格式)|BMP1", "保存公式图片(JPG格式)|JPG1", "保存公式图片(PNG格式)|PNG1",
                              "-", "编辑公式|N5", "删除公式|Menu_DelCurrentFormula"}));
        // The area picture is on by default.
        QVERIFY(action("menu_ShowAreaDefine")->isCheckable());
        QVERIFY(action("menu_ShowAreaDefine")->isChecked());

        // Every command is there for an ordinary city; the formula editing ones leave an automatic
        // city alone.
        pickCity(QStringLiteral("北京"), QStringLiteral("北京"));
        for (const char* name : {"menu_PipeInfo", "Menu_AddNew", "menu_modify", "menu_Del", "N12", "N13",
                                 "mni_RainCurve", "Menu_Update", "N5", "Menu_DelCurrentFormula", "BMP2", "mniJPG2",
                                 "mniPNG2", "BMP1", "JPG1", "PNG1", "Menu_help1", "Menu_AddQQ", "Menu_About",
                                 "Menu_Exit"})
            QVERIFY2(action(name)->isEnabled(), name);
        pickCity(QStringLiteral("自动省"), QStringLiteral("条件市"));
        for (const char* name : {"menu_modify", "menu_Del", "N5", "Menu_DelCurrentFormula"})
            QVERIFY2(!action(name)->isEnabled(), name);
        // Adding a new formula stays available even for the automatic city.
        QVERIFY(action("Menu_AddNew")->isEnabled());
    }

    void commandsOpenTheirAddresses()
    {
        QVERIFY(open());
        action("Menu_AddQQ")->trigger();
        // The group page goes through the UI services, so only its address is recorded.
        QCOMPARE(m_ui.opened, QStringList{QString::fromUtf8(AppConfig::GroupPage)});

        // No manual beside the program: nothing happens.
        m_ui.clear();
        action("Menu_help1")->trigger();
        QVERIFY(m_ui.opened.isEmpty());
        QVERIFY(m_ui.messages.isEmpty());
        // A manual in a sub-folder does not count; one beside the program is opened.
        QDir().mkpath(appPath() + QStringLiteral("/docs"));
        // The QFile temporary creates an empty file and closes it at the end of the statement.
        // Existence is enough for these checks.
        QFile(appPath() + QStringLiteral("/docs/软件说明书.pdf")).open(QIODevice::WriteOnly);
        action("Menu_help1")->trigger();
        QVERIFY(m_ui.opened.isEmpty());
        QFile(appPath() + QStringLiteral("/软件说明书(2.15).pdf")).open(QIODevice::WriteOnly);
        action("Menu_help1")->trigger();
        // The opened path is the full path of the file found directly in the app folder.
        QCOMPARE(m_ui.opened, QStringList{QDir(appPath()).filePath(QStringLiteral("软件说明书(2.15).pdf"))});

        action("Menu_Exit")->trigger();
        // Exit only closes the main window here, which the test can observe.
        QVERIFY(!m_window->isVisible());
    }

    void aboutBoxTellsTheData()
    {
        QVERIFY(open());
        // The trigger below does not return while the About box is open. This zero-delay timer
        // runs inside it, checks that the box is visible and clicks OK.
        QTimer::singleShot(0, this, [this] {
            TFormAbout* about = m_window->aboutBox();
            QVERIFY(about && about->isVisible());
            about->ButtonOK->click();
        });
        action("Menu_About")->trigger();
        TFormAbout* about = m_window->aboutBox();
        // The box object outlives its closing, so its labels can be read after the trigger
        // returns.
        QVERIFY(about && !about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("关于"));
        QCOMPARE(about->Label2->text(), QStringLiteral("砚澜雨算"));
        QCOMPARE(about->Label_Version->text(), QStringLiteral("版本：Ver2.15"));
        QCOMPARE(about->Label_FormulaNum->text(), QStringLiteral("公式总数：%1").arg(m_window->session().FormulaCount));
        // The fixture holds at least one formula, so the count shown is not trivially zero.
        QVERIFY(m_window->session().FormulaCount.toInt() > 0);
        QCOMPARE(about->Label_LastUpdateDate->text(), QStringLiteral("最后更新：2026/12/15"));
        QVERIFY(about->windowFlags() & Qt::WindowStaysOnTopHint);
        // Any link text opens the maker's site, so the argument does not choose the address.
        emit about->LinkLabel1->linkActivated(QStringLiteral("x"));
        QCOMPARE(m_ui.opened, QStringList{QString::fromUtf8(AppConfig::MakerWebSite)});
    }

    // ------------------------------------------------------------ area picture

    void pictureCandidates_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QStringList>("files");
        // Extension comes first: each of jpg, png, gif and bmp is tried with the province name,
        // then with province-city.
        const QStringList both{"北京.jpg", "北京-北京.jpg", "北京.png", "北京-北京.png",
                               "北京.gif", "北京-北京.gif", "北京.bmp", "北京-北京.bmp"};
        QTest::newRow("order") << "北京"
                               << "北京" << both;
        QTest::newRow("no city") << "北京"
                                 << "" << QStringList{"北京.jpg", "北京.png", "北京.gif", "北京.bmp"};
        QTest::newRow("city with slash") << "北京"
                                         << "../x" << QStringList{"北京.jpg", "北京.png", "北京.gif", "北京.bmp"};
        QTest::newRow("city with backslash") << "北京"
                                             << "a\\b" << QStringList{"北京.jpg", "北京.png", "北京.gif", "北京.bmp"};
        QTest::newRow("city with dots") << "北京"
                                        << "a..b" << QStringList{"北京.jpg", "北京.png", "北京.gif", "北京.bmp"};
        // A province with .. or / gives no candidates at all.
        QTest::newRow("province up") << ".."
                                     << "北京" << QStringList{};
        QTest::newRow("province path") << "a/b"
                                       << "c" << QStringList{};
    }
    void pictureCandidates()
    {
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QStringList, files);
        QStringList expected;
        for (const QString& f : files)
            expected << QStringLiteral("/app/res/") + f;
        // No files exist under /app/res, so the function only builds names and does not check that
        // they exist.
        QCOMPARE(AreaPictureCandidates(QStringLiteral("/app/res"), province, city), expected);
    }

    void areaPictureFollowsCityAndMenu()
    {
        // Three pictures in three colours, each for a different province or city.
        writePicture(res(QStringLiteral("北京.png")), {40, 30}, Qt::red);
        writePicture(res(QStringLiteral("北京-北京.jpg")), {40, 30}, Qt::blue);
        writePicture(res(QStringLiteral("某省.bmp")), {40, 30}, Qt::green);
        QVERIFY(open());
        pickCity(QStringLiteral("北京"), QStringLiteral("北京"));
        TFormAreaDefine* area = m_window->areaWindow();
        QVERIFY(area && area->isVisible());
        // .jpg is tried before .png: the city picture wins over the province picture.
        QCOMPARE(QFileInfo(area->pictureFile()).fileName(), QStringLiteral("北京-北京.jpg"));
        QCOMPARE(area->windowTitle(), QStringLiteral("暴雨强度公式适用范围"));
        QCOMPARE(area->toolTip(), QStringLiteral("双击放大"));
        // The area window sits just right of the main window's frame, with their top edges level.
        QCOMPARE(area->pos(), QPoint(m_window->frameGeometry().right() + 1, m_window->frameGeometry().top()));
        // Shown without taking focus from the main window.
        QVERIFY(area->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(area->windowFlags() & Qt::WindowDoesNotAcceptFocus);

        // A province picture serves every city of the province.
        pickCity(QStringLiteral("某省"), QStringLiteral("乙市"));
        QVERIFY(area->isVisible());
        QCOMPARE(QFileInfo(area->pictureFile()).fileName(), QStringLiteral("某省.bmp"));

        // The window follows the main window's moves.
        m_window->move(m_window->pos() + QPoint(37, 21));
        // QTRY, because the window follows the move once the move event is delivered.
        QTRY_COMPARE(area->pos(), QPoint(m_window->frameGeometry().right() + 1, m_window->frameGeometry().top()));

        // No picture: hidden, kept.
        pickCity(QStringLiteral("自动省"), QStringLiteral("插值市"));
        // The same window object is kept and only hidden.
        QCOMPARE(m_window->areaWindow(), area);
        QVERIFY(!area->isVisible());
        QVERIFY(m_ui.messages.isEmpty());

        // Unticking closes the picture at once, ticking again shows the current city's.
        pickCity(QStringLiteral("北京"), QStringLiteral("北京"));
        QVERIFY(m_window->areaWindow()->isVisible());
        action("menu_ShowAreaDefine")->trigger();
        // Unticking destroys the window, and picking a city while unticked does not create it
        // again.
        QVERIFY(!m_window->areaWindow());
        pickCity(QStringLiteral("某省"), QStringLiteral("乙市"));
        QVERIFY(!m_window->areaWindow());
        action("menu_ShowAreaDefine")->trigger();
        QVERIFY(m_window->areaWindow() && m_window->areaWindow()->isVisible());
        QCOMPARE(QFileInfo(m_window->areaWindow()->pictureFile()).fileName(), QStringLiteral("某省.bmp"));
    }

    void doubleClickSwitchesSizes()
    {
        writePicture(res(QStringLiteral("北京.png")), {800, 600}, Qt::darkCyan);
        QVERIFY(open());
        pickCity(QStringLiteral("北京"), QStringLiteral("北京"));
        TFormAreaDefine* area = m_window->areaWindow();
        QVERIFY(area && area->isVisible());
        // Both sizes are scaled by the window's factor. With a scale of 1.25, the small size is
        // 375×438 (qRound(437.5) is 438) and the large one is 1000×750, the picture's 800×600
        // scaled.
        const double s = area->scale();
        const QSize small(qRound(300 * s), qRound(350 * s));
        QCOMPARE(area->size(), small);
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(area->size(), QSize(qRound(800 * s), qRound(600 * s)));
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(area->size(), small);
    }

    void damagedPictureKeepsThePreviousOne()
    {
        writePicture(res(QStringLiteral("北京.png")), {40, 30}, Qt::red);
        QDir().mkpath(appPath() + QStringLiteral("/res"));
        // A .jpg file whose content is not an image. .jpg is tried first for 某省, so loading this
        // file fails.
        QFile damaged(res(QStringLiteral("某省.jpg")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("\xff\xd8\xff\xe0 not really a jpeg");
        damaged.close();
        QVERIFY(open());
        pickCity(QStringLiteral("北京"), QStringLiteral("北京"));
        TFormAreaDefine* area = m_window->areaWindow();
        QVERIFY(area && area->isVisible());
        m_ui.clear();
        pick("cbb_Province", QStringLiteral("某省")); // loads its first city
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages[0].title, QStringLiteral("错误"));
        QVERIFY(m_ui.messages[0].text.startsWith(QStringLiteral("出错：")));
        QVERIFY(m_ui.messages[0].text.contains(QStringLiteral("某省.jpg")));
        // After the error, the window still holds the earlier picture, which both its file name
        // and its red pixel confirm.
        QCOMPARE(QFileInfo(area->pictureFile()).fileName(), QStringLiteral("北京.png"));
        QCOMPARE(area->picture().pixel(0, 0), QColor(Qt::red).rgb());
    }

    // ------------------------------------------------------------ formula picture

    void pictureFileNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        // Types map as 0 to .bmp, 1 to .jpg and 2 to .png. Only the text after the last dot of the
        // file name counts as the extension, case does not matter, and a dot in a folder name is
        // ignored.
        QTest::newRow("other extension replaced") << "abc.txt" << 2 << "abc.png";
        QTest::newRow("no extension") << "abc" << 0 << "abc.bmp";
        QTest::newRow("upper case") << "/tmp/abc.PNG" << 1 << "/tmp/abc.jpg";
        QTest::newRow("dot in folder only") << "/tmp/v2.0/abc" << 2 << "/tmp/v2.0/abc.png";
        QTest::newRow("last dot counts") << "a.b.bmp" << 0 << "a.b.bmp";
    }
    void pictureFileNames()
    {
        QFETCH(QString, typed);
        QFETCH(int, type);
        QFETCH(QString, file);
        QCOMPARE(FormulaPicture::withTypeExtension(typed, type), file);
    }

    void proposedNameIsOneFile()
    {
        // proposedFileName numbers the types differently, as 1 for .bmp and 3 for .png. It turns
        // ":" and "/" in the formula name into "_" and keeps full-width punctuation.
        QCOMPARE(FormulaPicture::proposedFileName(QStringLiteral("北京"), QStringLiteral("北京"),
                                                  QStringLiteral("1:总公式"), 3),
                 QStringLiteral("暴雨强度公式(北京-北京-1_总公式).png"));
        const QString name = FormulaPicture::proposedFileName(QStringLiteral("河北"), QStringLiteral("保定"),
                                                              QStringLiteral("总公式（i，mm/min）"), 1);
        QCOMPARE(name, QStringLiteral("暴雨强度公式(河北-保定-总公式（i，mm_min）).bmp"));
    }

    void fractionLineAtHalfHeight()
    {
        FormulaCaptions c;
        c.left = QStringLiteral("q=");
        c.top = QStringLiteral("2001(1+0.811lgP)");
        c.base = QStringLiteral("(t+8)");
        c.exponent = QStringLiteral("0.711");
        c.unit = QStringLiteral("(L/s.ha)");
        FormulaPicture::Layout l;
        // l is filled with the positions used for drawing. Every later draw call overwrites it.
        const QImage image = FormulaPicture::draw(c, &l);
        const int H = image.height();
        QCOMPARE(l.lineY, H / 2);
        QVERIFY(image.format() == QImage::Format_RGB32);
        QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
        // The line: two black rows, H div 2 - 1 and H div 2, over the fraction's width.
        for (int x = l.lineLeft; x < l.lineRight; x += 3) {
            QCOMPARE(image.pixel(x, H / 2 - 1), qRgb(0, 0, 0));
            QCOMPARE(image.pixel(x, H / 2), qRgb(0, 0, 0));
        }
        // The pixel just left of the line and above it stays white, so the line does not start
        // early.
        QVERIFY(!dark(image.pixel(l.lineLeft - 2, H / 2 - 6)));
        // Numerator ink above the line, base ink below it.
        QVERIFY(!darkRows(image, l.numerator.left(), l.numerator.right(), 0, H / 2 - 1).isEmpty());
        QVERIFY(!darkRows(image, l.base.left(), l.exponent.right(), H / 2 + 1, H).isEmpty());
        // The whole numerator box lies above the upper line row.
        QVERIFY(l.numerator.bottom() < H / 2 - 1);
        QCOMPARE(l.base.top(), H / 2); // (H div 2 + h) div 2 + 2 with H = 2h + 8
        // Drawn alone, the numerator leaves everything below the line white, and the base and
        // exponent everything above it.
        FormulaCaptions upper = c;
        upper.base.clear();
        upper.exponent.clear();
        const QImage top = FormulaPicture::draw(upper, &l);
        QVERIFY(!darkRows(top, l.lineLeft, l.lineRight, 0, H / 2 - 1).isEmpty());
        QVERIFY(darkRows(top, l.lineLeft, l.lineRight, H / 2 + 1, H).isEmpty());
        FormulaCaptions lower = c;
        lower.top.clear();
        const QImage bottom = FormulaPicture::draw(lower, &l);
        QVERIFY(darkRows(bottom, l.lineLeft, l.lineRight, 0, H / 2 - 1).isEmpty());
        QVERIFY(!darkRows(bottom, l.lineLeft, l.lineRight, H / 2 + 1, H).isEmpty());
        // Redrawn with the full captions, so the checks below read the layout of c rather than of
        // lower.
        FormulaPicture::draw(c, &l);
        // The exponent starts level with the base's top edge, right after the base.
        QCOMPARE(l.exponent.top(), l.base.top());
        // The exponent starts at the pixel right after the base ends.
        QCOMPARE(l.exponent.left(), l.base.left() + l.base.width());
        // Left caption and unit are centred on the line's height.
        QCOMPARE(l.left.left(), 4);
        QCOMPARE(l.unit.left(), l.lineRight);
        QCOMPARE(image.width(), l.lineRight + l.unit.width() + 4);
    }

    void emptyExponentCentresTheBase()
    {
        FormulaCaptions c{QStringLiteral("i="), QStringLiteral("a long numerator text"), QStringLiteral("(t+b)"),
                          QString(), QStringLiteral("(mm/min)")};
        FormulaPicture::Layout l;
        FormulaPicture::draw(c, &l);
        QCOMPARE(l.exponent.width(), 0);
        const int fraction = l.lineRight - l.lineLeft;
        // Without an exponent, the base is centred under the fraction. One pixel of slack allows
        // for integer halving.
        QVERIFY(qAbs((l.base.left() - l.lineLeft) - (fraction - l.base.width()) / 2) <= 1);
    }

    void savePictureCommand()
    {
        QVERIFY(open());
        pickCity(QStringLiteral("北京"), QStringLiteral("北京"));
        const QString folder = m_dir->filePath(QStringLiteral("out"));
        QDir().mkpath(folder);

        // PNG type chosen in the dialog, "abc.txt" typed: abc.png is written and opened.
        m_ui.fileAnswers << folder + QStringLiteral("/abc.txt");
        m_ui.typeAnswers << 2;
        action("BMP2")->trigger();
        QCOMPARE(m_ui.proposedTypes, QList<int>{0});
        QVERIFY(m_ui.proposedNames.at(0).startsWith(QStringLiteral("暴雨强度公式(北京-北京-")));
        QVERIFY(m_ui.proposedNames.at(0).endsWith(QStringLiteral(").bmp")));
        const QString png = folder + QStringLiteral("/abc.png");
        QCOMPARE(m_ui.opened, QStringList{png});
        // The typed .txt name is never written.
        QVERIFY(!QFile::exists(folder + QStringLiteral("/abc.txt")));
        QCOMPARE(QImageReader(png).format(), QByteArray("png"));

        // Each format really is that format.
        const struct
        {
            const char* action;
            const char* file;
            const char* format;
        } formats[] = {{"BMP1", "f.bmp", "bmp"}, {"JPG1", "f.jpg", "jpeg"}, {"mniPNG2", "f.png", "png"}};
        for (const auto& f : formats) {
            m_ui.fileAnswers << folder + QLatin1Char('/') + QLatin1String(f.file);
            action(f.action)->trigger();
            QCOMPARE(QImageReader(folder + QLatin1Char('/') + QLatin1String(f.file)).format(), QByteArray(f.format));
        }
        QImage bmp(folder + QStringLiteral("/f.bmp"));
        QCOMPARE(bmp.depth(), 32); // read back as RGB32 from a 24-bit file
        QFile header(folder + QStringLiteral("/f.bmp"));
        QVERIFY(header.open(QIODevice::ReadOnly));
        // Offset 28 of a BMP file holds the bits per pixel, so the file on disk is stored at 24
        // bits even though it loads as a 32-bit image.
        QCOMPARE(quint8(header.readAll().at(28)), quint8(24));

        // The overwrite question names the file that would be replaced; Cancel leaves it alone.
        m_ui.clear();
        // The earlier PNG bytes are kept, to show that declining the overwrite leaves the file
        // unchanged.
        const QByteArray before = [&] {
            QFile f(png);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // abc.jpg with type 2 resolves to the existing abc.png, so the overwrite question is
        // asked, and the queued false declines it.
        m_ui.fileAnswers << folder + QStringLiteral("/abc.jpg");
        m_ui.typeAnswers << 2;
        m_ui.confirmAnswers << false;
        action("PNG1")->trigger();
        QVERIFY(m_ui.confirmAnswers.isEmpty()); // the question was asked
        QVERIFY(m_ui.opened.isEmpty());
        QVERIFY(!QFile::exists(folder + QStringLiteral("/abc.jpg")));
        QFile again(png);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), before);

        // Cancelled dialog and a blank name: nothing.
        m_ui.clear();
        // No file answer is queued, so the dialog counts as cancelled. The blank name on the next
        // trigger is treated the same way.
        action("PNG1")->trigger();
        m_ui.fileAnswers << QStringLiteral("   ");
        action("PNG1")->trigger();
        QVERIFY(m_ui.opened.isEmpty());
        QVERIFY(m_ui.messages.isEmpty());
    }

    void savePictureFailures()
    {
        QVERIFY(open());
        pickCity(QStringLiteral("北京"), QStringLiteral("北京"));
        // A folder that does not exist (as a read-only one) cannot take the file: error, nothing opened.
        m_ui.fileAnswers << m_dir->filePath(QStringLiteral("missing/f.png"));
        action("PNG1")->trigger();
        QCOMPARE(m_ui.messages.size(), 1);
        // The failure is reported with the error icon.
        QCOMPARE(m_ui.messages[0].icon, MsgIcon::Error);
        QVERIFY(m_ui.messages[0].text.startsWith(QStringLiteral("出错：")));
        QVERIFY(m_ui.opened.isEmpty());

        // "没有对应的公式" and "直接查表": no formula to save, no dialog.
        for (const char* city : {"条件市", "查表市"}) {
            m_ui.clear();
            pickCity(QStringLiteral("自动省"), QString::fromUtf8(city));
            // P = 1 lies outside every condition of 条件市; 查表市 has a table value for P = 1, t = 10.
            auto* stormTime = m_window->findChild<QLineEdit*>(QStringLiteral("EditStormTime"));
            stormTime->clear();
            QTest::keyClicks(stormTime, QStringLiteral("10"));
            auto* repeatYear = m_window->findChild<QLineEdit*>(QStringLiteral("EditRepeatYear"));
            repeatYear->clear();
            QTest::keyClicks(repeatYear, QStringLiteral("1"));
            // For both cities, the middle part of the panel is hidden before saving is tried.
            QVERIFY2(!m_window->session().panel.middleVisible, city);
            m_ui.fileAnswers << m_dir->filePath(QStringLiteral("x.png"));
            action("PNG1")->trigger();
            // No dialog was offered, because no name was proposed.
            QVERIFY2(m_ui.proposedNames.isEmpty(), city);
            QCOMPARE(m_ui.messages.size(), 1);
            QCOMPARE(m_ui.messages[0].text, QStringLiteral("当前没有可保存为图片的公式。"));
            QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("x.png"))));
        }
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
