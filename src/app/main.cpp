#include "app_config.h"
#include "form_storm_calc.h"
#include "qt_translations.h"
#include "ui_services.h"
#include "widget_ui_services.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLocale>

#include <clocale>

namespace {
// Numbers are read and written with "." and no group separator, whatever the user's region.
void fixNumberFormats()
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(c);
    std::setlocale(LC_NUMERIC, "C");
}

void chooseUiFont(QApplication& app)
{
    const QStringList families = QFontDatabase::families();
    QString family;
    for (const char* wanted :
         {"Microsoft YaHei", "微软雅黑", "Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei"}) {
        if (families.contains(QString::fromUtf8(wanted))) {
            family = QString::fromUtf8(wanted);
            break;
        }
    }
    if (family.isEmpty())
        return;
    QFont font(family);
    font.setPointSize(9);
    app.setFont(font);
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    fixNumberFormats();
    // No application display name: the platform would append it to every window and dialog title.
    chooseUiFont(app);
    loadQtTranslations(app);
    // The icon and desktop entry installed by the package (packaging/).
    QGuiApplication::setDesktopFileName(QStringLiteral("nimbrel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("nimbrel")));

    WidgetUiServices services;
    setUi(&services);
    int result = 1;
    {
        TFormStormCalc window;
        services.setMainWindow(&window);
        QObject::connect(
            &window, &TFormStormCalc::startupAborted, &app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        if (!window.startupFailed()) {
            window.show();
            result = app.exec();
        }
        services.setMainWindow(nullptr);
    }
    setUi(nullptr);
    return result;
}
