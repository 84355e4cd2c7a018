// Takes the screenshots of the user manual from the real main window on the built-in data.
// Run by scripts/manual_screenshots under Xvfb; writes PNGs into the folder given.
//
//   manual_shots OUT_DIR APP_DIR      (APP_DIR: a program folder whose res/ holds the area pictures)
#include "form_about.h"
#include "form_area_define.h"
#include "form_storm_calc.h"
#include "search_combo_box.h"
#include "ui_services.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {
// The grab is converted to RGB888, which drops the alpha channel, and saved as PNG at compression
// level 9. One line is printed per file whether or not the save worked.
bool save(QWidget* w, const QString& file)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB888);
    const bool ok = image.save(file, "PNG", 9);
    std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED", qPrintable(file), image.width(), image.height());
    return ok;
}

// Emitting itemPicked with the index of the text stands in for a user choosing that entry.
void pick(TFormStormCalc& w, const char* box, const QString& item)
{
    auto* combo = w.findChild<SearchComboBox*>(QString::fromLatin1(box));
    emit combo->itemPicked(combo->findText(item));
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Numbers are formatted by the C locale without group separators, whatever the machine's
    // locale.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(c);
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC"))) {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPointSize(9);
        app.setFont(font);
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: manual_shots OUT_DIR APP_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    RecordingUiServices recording; // no dialogs pop up while the pictures are taken
    setUi(&recording);

    // A temporary folder gives the window fresh settings that are removed afterwards.
    QTemporaryDir settings;
    StormCalcStartup startup;
    startup.settingsBase = settings.path();
    startup.appPath = QString::fromLocal8Bit(argv[2]);
    TFormStormCalc window(startup);
    window.move(20, 20);
    window.resize(760, 760);
    window.show();
    // The tool waits up to 20 seconds for the window to finish starting and exits with 1 on
    // timeout.
    if (!QTest::qWaitFor([&] { return window.startupDone(); }, 20000))
        return 1;

    // Writing save(...) && ok keeps save first, so every picture is still taken after a failure.
    bool ok = true;
    pick(window, "cbb_Province", QStringLiteral("北京"));
    pick(window, "cbb_City", QStringLiteral("北京"));
    // The wait lets queued events settle before the grab.
    QTest::qWait(200);
    ok = save(&window, out.filePath(QStringLiteral("main_window.png"))) && ok;

    pick(window, "cbb_Province", QStringLiteral("广东"));
    pick(window, "cbb_City", QStringLiteral("广州花都区"));
    QTest::qWait(200);
    // A screenshot is taken only when the window exists and is shown.
    if (TFormAreaDefine* area = window.areaWindow(); area && area->isVisible()) {
        area->Image_AreaDefineDblClick(); // natural size: readable in print
        QTest::qWait(100);
        ok = save(area, out.filePath(QStringLiteral("area_picture.png"))) && ok;
    } else {
        std::fprintf(stderr, "no area picture for 广州花都区 in %s/res\n", argv[2]);
        ok = false;
    }

    // The timer is set before Menu_AboutClick so that it fires while the about box is open. It
    // grabs the box and then accepts it to close it.
    QTimer::singleShot(300, &window, [&] {
        if (TFormAbout* about = window.aboutBox()) {
            ok = save(about, out.filePath(QStringLiteral("about.png"))) && ok;
            about->accept();
        }
    });
    window.Menu_AboutClick();

    window.findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->click();
    QTest::qWait(200);
    ok = save(&window, out.filePath(QStringLiteral("outdoor_estimate.png"))) && ok;
    window.close();
    // The UI services are reset before the local recording object is destroyed.
    setUi(nullptr);
    return ok ? 0 : 1;
}
