// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include <cstdio>
#include <new>

#include "app/Dialogs.h"

namespace zabs {

ZentavorApplication::ZentavorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Qt delivers events through this override, so one try block covers the handlers of all widgets.
// After a failure the event counts as not handled.
bool ZentavorApplication::notify(QObject* receiver, QEvent* event) {
  try {
    // bad_alloc derives from std::exception, so its handler has to stand first.
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    ReportFailure(QStringLiteral("Out of memory: the last action was not completed."));
  } catch (const std::exception& e) {
    ReportFailure(ui::FailureText(e));
  } catch (...) {
    ReportFailure(QStringLiteral("An unexpected error occurred."));
  }
  return false;
}

// An exception leaving a noexcept function ends the program, hence the inner try around the box
// and the text conversion. The QPointer reads null once the window is destroyed.
void ZentavorApplication::ReportFailure(const QString& text) noexcept {
  try {
    QWidget* window = mainWindow_.data();
    if (window != nullptr && window->isVisible()) {
      ui::ErrorBox(window, text);
      return;
    }
    std::fprintf(stderr, "zentavor-abs: %s\n", text.toLocal8Bit().constData());
  } catch (...) {
    std::fputs("zentavor-abs: an error could not be reported (out of memory?)\n", stderr);
  }
}

}  // namespace zabs
