#pragma once
// Window tests run in a temporary working folder, so that the settings file the
// main window reads and writes is never the user's.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace zabs::test {

class TempWorkingDir {
 public:
  TempWorkingDir() : previous_(QDir::currentPath()) {
    QVERIFY(dir_.isValid());
    QVERIFY(QDir::setCurrent(dir_.path()));
  }
  ~TempWorkingDir() { QDir::setCurrent(previous_); }
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QString previous_;
  QTemporaryDir dir_;
};

}  // namespace zabs::test
