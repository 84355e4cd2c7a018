#pragma once

class QCoreApplication;

// Installs the toolkit's own Chinese texts (context menus of edits, standard buttons), so they
// read like the program's. False when the translation files are not installed.
bool loadQtTranslations(QCoreApplication& app);
