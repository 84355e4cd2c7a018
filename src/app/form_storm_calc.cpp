#include "form_storm_calc.h"

TFormStormCalc::TFormStormCalc(QWidget* parent) : QMainWindow(parent) {}

TFormStormCalc::~TFormStormCalc() = default;
