#pragma once
// TAboutBox: who made the program and where to reach them.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace zabs {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  QPushButton* OKButton = nullptr;
  QLabel* NameLabel = nullptr;
  QLabel* CallLabel = nullptr;
  QLabel* ContactLabel = nullptr;
  void OKButtonClick();
};

}  // namespace zabs
