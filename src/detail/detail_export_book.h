#pragma once

#include "calc_book.h"

// The "输出结果" button of the outdoor detailed calculation: asks for a file name, writes the
// calculation book and opens it with the desktop's program for .xlsx files. Every question and
// message goes through ui(); errors are shown, never thrown. startFolder: where the save dialog
// opens (empty: the home folder).
void DetailExportBook(const QList<QStringList>& rows, const CalcBookInfo& info, const QString& startFolder = {});

// "%s-%s 室外详算结果.xlsx" with province and city.
QString calcBookFileName(const QString& province, const QString& city);

// The chosen name with the extension ".xlsx" added unless it already ends so (in any case).
QString withXlsxExtension(const QString& path);

// Moves one file (not a folder) to the desktop's trash. False when it could not.
bool ShellDeleteToRecycleBin(const QString& fileName);
