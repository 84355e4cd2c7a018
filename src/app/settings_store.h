#pragma once

#include <QRect>
#include <QString>

class StormCalcSession;

// The settings file "options.ini": the last inputs and choices (section LASTDATA) and the
// display option of the area picture (section OPTIONS). Works on the session, so it runs the
// same with or without a window.
namespace SettingsStore {
// Writes the keys in their fixed order, overwriting existing ones in place; atomic.
// Throws AppError when the file cannot be written.
void save(const QString& path, const StormCalcSession& session, bool showAreaPicture);

// Restores mode, check boxes, inputs, material, province, city and formula through the
// session's handlers; a missing file or key leaves the defaults. Call with IsLoading set.
void load(const QString& path, StormCalcSession& session, bool& showAreaPicture);

// The main window's place and size (section OPTIONS, after the other keys): the normal
// geometry and whether it is maximised. Load gives false when a key is missing or no number.
void saveWindowPlacement(const QString& path, const QRect& normalGeometry, bool maximized);
bool loadWindowPlacement(const QString& path, QRect& normalGeometry, bool& maximized);
} // namespace SettingsStore
