#include "app/MainFormRotator.h"

#include "rotor/Decoding.h"

namespace zabs {

RotatorPosition MainFormRotator::GetPosition() {
  const StationState& st = form_.Station;
  return {st.AzActual - st.AzOffset, st.ElActual - st.ElOffset};
}

int MainFormRotator::SetPosition(double az, double el) {
  StationState& st = form_.Station;
  if (!(st.TargetKind == TargetKind::Network && st.TrackingActive)) {
    form_.StopTrackingClick();
    form_.HaltWinOrbitPoll();
    if (HaltOtherSources) HaltOtherSources();
    for (QAction* a : {form_.On144, form_.On432, form_.On1296, form_.On2304, form_.On5760, form_.On10368,
                       form_.Sun, form_.Cassiopeia, form_.Cygnus}) {
      a->setChecked(false);
    }
    st.TargetKind = TargetKind::Network;
  }
  st.AzTarget = az;
  st.ElTarget = el;
  form_.ObjektLabel->setText(QStringLiteral("Object = ") + QString::fromUtf8(TargetKindName(st.TargetKind)));
  form_.TrackAzLabel->setText(QString::fromStdString(TargetAzText(az)));
  form_.TrackElLabel->setText(QString::fromStdString(TargetElText(el)));
  form_.ColourTargetLabels(el > 0);
  if (!st.TrackingActive) {
    st.TrackingActive = true;
    form_.SetStatus(QStringLiteral("Status = tracking"));
  }
  // The motor lines follow in the next poll tick's pointing step, never here: a
  // client sending targets as fast as it can would otherwise switch relays (and
  // reverse motors) thousands of times a second.
  return RotErr::Ok;
}

int MainFormRotator::Stop() {
  form_.StopTrackingClick();
  return RotErr::Ok;
}

int MainFormRotator::Park() {
  form_.ParkAntennaClick();
  return RotErr::Ok;
}

std::uint32_t MainFormRotator::Status() { return StatusFromDriveWord(form_.Station.DriveWord); }

std::string MainFormRotator::Info() { return "Zentavor ABS 1.5"; }

}  // namespace zabs
