// --help, -h, help and "<command> --help": the commands of the table with their options.

#include "cli_common.h"

#include <QRegularExpression>

#include <algorithm>

namespace Cli {
namespace {

// Printed only when the shown command, or any command in the full listing, needs the database.
const char* const CommonHelp =
    "公共选项 / Common options:\n"
    "    --database 文件          另一个同结构、同密钥的公式数据库；默认：程序内置的数据库\n"
    "                             another formula database of the same schema and key; default: the built-in one\n"
    "    --user-formulas 文件     用户公式文件；默认：程序目录下的“自定义暴雨强度公式.txt”\n"
    "                             user formula file; default: 自定义暴雨强度公式.txt beside the program\n"
    "    -h, --help               显示帮助 / show this help\n";

// Whether the help text names the option as a word of its own.
bool mentions(const QString& help, const QString& option)
{
    // An option counts as named when it is preceded by the start, whitespace, ',', '[' or '|' and
    // followed by the end, whitespace, ',', ']' or '|'. For example, "[--formula N]" names
    // --formula, but "--table" does not name "-t", because the '-' before "t" is not one of the
    // allowed characters.
    const QRegularExpression word(QStringLiteral("(^|[\\s,\\[|])") + QRegularExpression::escape(option) +
                                  QStringLiteral("($|[\\s,\\]|])"));
    return word.match(help).hasMatch();
}

void printCommand(const Command& c)
{
    // A help that is empty or only whitespace falls back to the command name.
    QString help = c.help.trimmed().isEmpty() ? c.name : c.help;
    if (!help.endsWith(QLatin1Char('\n')))
        help += QLatin1Char('\n');
    out() << help;
    // Options of the table without a line of their own still show, so none is hidden.
    QStringList unnamed;
    // Options that the help never names are listed sorted after it, and value options get " 值".
    // For example, update's help names --url, --folder, --check and --install, so nothing is
    // added.
    for (const QString& o : c.valueOptions)
        if (!mentions(c.help, o))
            unnamed << o + QStringLiteral(" 值");
    for (const QString& f : c.flags)
        if (!mentions(c.help, f))
            unnamed << f;
    unnamed.sort();
    for (const QString& o : unnamed)
        out() << "    " << o << "\n";
}

} // namespace

// With only set, the output is that command's usage. Otherwise every command is printed, its first
// line indented by two spaces and followed by a blank line.
int printHelp(const QList<Command>& commands, const Command* only)
{
    out() << "stormcalc-cli：砚澜雨算的计算核心，不开窗口；计算结果与主窗口相同。\n"
             "stormcalc-cli: the calculations of the main window without a window.\n\n";
    if (only) {
        out() << "用法 / Usage: stormcalc-cli ";
        printCommand(*only);
    } else {
        out() << "用法 / Usage: stormcalc-cli <命令 command> [选项 options]\n\n命令 / Commands:\n";
        for (const Command& c : commands) {
            out() << "  ";
            printCommand(c);
            out() << "\n";
        }
    }
    // For the full listing, one command that needs the database is enough to print the common
    // options.
    const bool anyDatabase = only ? only->needsDatabase
                                  : std::any_of(commands.cbegin(), commands.cend(),
                                                [](const Command& c) { return c.needsDatabase; });
    if (anyDatabase)
        out() << (only ? "\n" : "") << CommonHelp;
    out() << "\n结果写到标准输出，提示和出错信息写到标准错误；输入有误或计算失败时退出码为 1，用法错误为 2。\n"
             "Results go to standard output, hints and errors to standard error; exit code 1 for a rejected\n"
             "input or a failed calculation, 2 for wrong usage.\n";
    out().flush();
    return 0;
}

// Checks the options in the order of command.required and reports only the first one missing. main
// then exits with 2.
bool requiredOptionsGiven(const Command& command, const Options& options)
{
    for (const QString& name : command.required) {
        if (!options.values.contains(name)) {
            err() << "出错：" << command.name << " 命令缺少选项 " << name << "（stormcalc-cli " << command.name
                  << " --help 列出它的选项）" << Qt::endl;
            return false;
        }
    }
    return true;
}

} // namespace Cli
