#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small builders shared by the tool windows.
namespace ToolWidgets {

// A flat caption button in front of an input, as the main window's captions are.
QPushButton* captionButton(const QString& caption, const QString& name, QWidget* parent);
// A number edit: centred, no input method, only digits and "." typed.
QLineEdit* numberEdit(const QString& text, const QString& name, QWidget* parent);
QComboBox* pickList(const QStringList& items, const QString& name, QWidget* parent);
// The result line under the inputs, centred and bold.
QLabel* resultLabel(const QString& text, const QString& name, QWidget* parent);
// Moves the focus to the child of that name (after a failed check).
void focusChild(QWidget* window, const QString& name);

} // namespace ToolWidgets
