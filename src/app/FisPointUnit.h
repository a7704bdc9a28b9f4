#pragma once
// TFixPointForm: the fixed-point window. It takes a place on the Earth (name,
// longitude positive to the west, latitude positive to the north); "Go" computes the
// place's direction from the station once and makes it the pointing target.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace zabs {

class TMainForm;

class TFixPointForm : public QWidget {
  Q_OBJECT

 public:
  explicit TFixPointForm(TMainForm& mainForm, QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* Edit1 = nullptr;  // name, at most 10 characters
  QLineEdit* Edit2 = nullptr;  // longitude, degrees, + = west
  QLineEdit* Edit3 = nullptr;  // latitude, degrees, + = north
  QPushButton* BitBtn1 = nullptr;  // "Go"

  // Kept for the life of the program.
  double AcceptedLongitude = 0;
  double AcceptedLatitude = 0;
  bool LongitudeAccepted = false;
  bool LatitudeAccepted = false;
  double ResultAzimuth = 0;
  double ResultElevation = 0;

  void Edit1Change();
  void Edit1Exit();
  void Edit1KeyPress();  // Enter
  // The checks run when a field is left; they answer whether the value was taken.
  bool Edit2Exit();
  void Edit2KeyPress();  // Enter
  bool Edit3Exit();
  void Edit3KeyPress();  // Enter
  void BitBtnClick();

  // Shows the window at its designed place.
  void ShowAtDesignedPlace();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool CheckCoordinate(QLineEdit* field, double lowest, double highest, double& accepted,
                       bool& flag);

  TMainForm& main_;
  bool checking_ = false;  // a rejection's message box is open
};

}  // namespace zabs
