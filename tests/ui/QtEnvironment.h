// The Qt application every user-interface test runs in (offscreen, set by
// the test setup), and helpers to look at drawn windows.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <ostream>
#include <string>

// Qt texts in test messages as UTF-8.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace orv::test {

// Where a test leaves pictures for a person to look at: $ORV_ARTIFACT_DIR,
// else <build>/artifacts, else the temporary folder.
std::filesystem::path ArtifactDir();

// The widget drawn into an image (client area only).
QImage Grab(QWidget& widget);
// What the platform shows of a window now (offscreen its backing store, on a
// display the screen's pixels), without processing any event: what a person
// would see at this moment.
QImage ShownPixels(QWidget& window);
// A picture's file name; on a display platform (Xvfb) "-xvfb" is added before
// the extension, so both kinds lie side by side in one folder.
std::string ArtifactName(const std::string& name);

}  // namespace orv::test
