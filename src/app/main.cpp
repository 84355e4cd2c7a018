#include "form_storm_calc.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TFormStormCalc window;
    window.show();
    return app.exec();
}
