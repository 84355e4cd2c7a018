#pragma once

// Shared pieces of stormcalc-cli: output streams, option parsing, console dialogs and the
// command table. Each command lives in its own file and is listed once in cli_main.cpp.

#include "storm_calc_session.h"
#include "ui_services.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace Cli {

QTextStream& out();
QTextStream& err();
// CR LF of the program's texts becomes LF on the console.
QString lf(QString text);

// Shows every message on standard error and remembers that something went wrong.
class ConsoleUi : public UiServices
{
public:
    bool failed = false;
    void showMessage(MsgIcon icon, const QString& title, const QString& text) override;
    bool confirm(MsgIcon icon, const QString& title, const QString& text, bool cancelIsDefault) override;
    QString getOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString getSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void showBalloon(const QString& anchor, const QString& title, const QString& text, int timeoutMs) override;
    void hideBalloon() override {}
    bool openWithDefaultProgram(const QString&) override { return false; }
};

struct Options
{
    QStringList positional;
    QMap<QString, QString> values;
    QSet<QString> flags;
};

// What a command gets: its options, the console and, when it asked for it, a session whose
// database is open.
struct Context
{
    Options options;
    ConsoleUi& console;
    StormCalcSession& session;
};

struct Command
{
    QString name;
    QSet<QString> valueOptions; // options that take a value, besides --database and --user-formulas
    QSet<QString> flags;
    bool needsDatabase = true;
    // Usage lines of the command and its options, each with its default and unit: the first
    // line is the synopsis ("calc --province 省 --city 市 [选项]"), the next ones describe the
    // command and then one option each ("    --mode 1|2|3   …；默认 1 / …; default 1"), in
    // Chinese and English. Options of the table missing here are listed by name.
    QString help;
    QStringList required; // value options the command cannot run without
    std::function<int(Context&)> run;
};

// Options every command that reads the database accepts.
inline const QSet<QString>& commonValueOptions()
{
    static const QSet<QString> names{QStringLiteral("--database"), QStringLiteral("--user-formulas")};
    return names;
}

// Splits args by the command's option sets; false (after a message) on an unknown option.
bool parseOptions(const Command& command, const QStringList& args, Options& o);

// Selects the province and (unless cityName is null) the city by name; false after a message.
bool selectRegion(StormCalcSession& s, const QString& provinceName, const QString& cityName);

// --formula N and --material NAME, when given, select the city's formula and the material;
// false (after a message) when there is no such one.
bool selectFormulaAndMaterial(StormCalcSession& s, const Options& o);

// Prints the short usage and returns the exit code for bad usage.
int usage();

// The help of every command, or of one, on standard output; returns 0.
int printHelp(const QList<Command>& commands, const Command* only = nullptr);
// "出错：缺少选项 …" for the first required option that is missing; false then.
bool requiredOptionsGiven(const Command& command, const Options& options);

// The commands, one per file.
Command listingCommand(const QString& name); // provinces, cities, formulas, pipes
Command calcCommand();
Command idfCommand();
Command stormCommand();
Command detailCommand();
Command updateCommand(); // update --check | --install

} // namespace Cli
