// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/CalibrationWords.h"

#include <cmath>

#include "calibration/BeamModel.h"
#include "common/NumberText.h"

namespace zabs::calibration {

namespace {

constexpr double kRad = M_PI / 180.0;
constexpr const char* kDeg = "\u00B0";
constexpr const char* kPlusMinus = " \u00B1 ";

std::string Deg(double value, int decimals = 2) { return FormatFixed(value, decimals) + kDeg; }

// "the Sun", "the Moon", "Cas A".
std::string SourceWithArticle(CalibrationSource source) {
  switch (source) {
    case CalibrationSource::Sun: return "the Sun";
    case CalibrationSource::Moon: return "the Moon";
    default: return SourceTitle(source);
  }
}

bool Clear(double value, double sigma) { return std::fabs(value) >= 2 * sigma; }

std::string Metres(double metres) { return FormatGeneral(metres, 4) + " m"; }

// A fitted term and its uncertainty, by its index in PointingTerm order.
struct TermValue {
  double Value = 0;
  double Sigma = 0;
};

TermValue TermOf(const PointingModelResult& model, PointingTerm term) {
  const auto i = static_cast<std::size_t>(term);
  return {model.Terms[i], model.Sigmas[i]};
}

bool Fitted(const std::vector<PointingTerm>& terms, PointingTerm term) {
  for (PointingTerm t : terms) {
    if (t == term) return true;
  }
  return false;
}

// The time as "2026-12-17 02:17" from UtcText's "2026-12-17T02:17:03Z".
std::string MinuteText(double utc) {
  std::string text = UtcText(utc);
  if (text.size() >= 16 && text[10] == 'T') {
    text[10] = ' ';
    text.resize(16);
  }
  return text;
}

}  // namespace

const char* ProcedureTitle(Procedure procedure) {
  switch (procedure) {
    case Procedure::CrossScan: return "Cross scan";
    case Procedure::SunNoise: return "Sun noise";
    case Procedure::PointingModel: return "Pointing model";
  }
  return "";
}

const char* SourceTitle(CalibrationSource source) {
  switch (source) {
    case CalibrationSource::Sun: return "Sun";
    case CalibrationSource::Moon: return "Moon";
    case CalibrationSource::CasA: return "Cas A";
    case CalibrationSource::CygA: return "Cyg A";
  }
  return "";
}

int DecimalsFor(double sigma, int least) {
  int decimals = least;
  // An uncertainty shows at least one digit that is not 0 (up to four decimals).
  while (decimals < 4 && std::isfinite(sigma) && sigma > 0 &&
         std::round(sigma * std::pow(10.0, decimals)) == 0)
    ++decimals;
  return decimals;
}

std::string DegreesPlusMinus(double value, double sigma, int decimals) {
  decimals = DecimalsFor(sigma, decimals);
  return Deg(value, decimals) + kPlusMinus + Deg(sigma, decimals);
}

std::string AzimuthWords(double skyOffset, double skySigma, double el) {
  if (!std::isfinite(skyOffset) || !std::isfinite(skySigma)) return "Azimuth: no offset measured";
  if (std::fabs(el) > kHighestAzimuthWordsEl)
    return "Azimuth cannot be told so near the zenith (" + DegreesPlusMinus(skyOffset, skySigma) + " of sky)";
  const double c = std::cos(el * kRad);
  const double offset = skyOffset / c;
  const double sigma = skySigma / c;
  if (!Clear(offset, sigma))
    return "Azimuth reads true within its uncertainty (" + DegreesPlusMinus(offset, sigma) + ")";
  return "Azimuth reads " + DegreesPlusMinus(std::fabs(offset), sigma) +
         (offset > 0 ? " too far east" : " too far west");
}

std::string ElevationWords(double offset, double sigma) {
  if (!std::isfinite(offset) || !std::isfinite(sigma)) return "Elevation: no offset measured";
  if (!Clear(offset, sigma))
    return "Elevation reads true within its uncertainty (" + DegreesPlusMinus(offset, sigma) + ")";
  return "Elevation reads " + DegreesPlusMinus(std::fabs(offset), sigma) +
         (offset > 0 ? " too high" : " too low");
}

std::string BeamWords(double beam, double sigma, double dishMetres, double bandMHz) {
  std::string text = "Beam " + DegreesPlusMinus(beam, sigma);
  const double expected = HalfPowerBeamWidth(dishMetres, bandMHz);
  if (expected > 0)
    text += " (" + Deg(expected) + " expected for " + Metres(dishMetres) + " at " +
            FormatGeneral(bandMHz, 8) + " MHz)";
  return text;
}

std::vector<std::string> NoiseWords(const CalibrationResult& r, double dishMetres) {
  std::vector<std::string> lines;
  std::string main = std::string(SourceTitle(r.Body)) + " noise " + FormatFixed(r.YDb, 1) + " dB" +
                     kPlusMinus + FormatFixed(r.YSpreadDb, 1) + " dB";
  if (std::isfinite(r.ExpectedYDb) && dishMetres > 0)
    main += "; a " + Metres(dishMetres) + " dish should show " + FormatFixed(r.ExpectedYDb, 1) + " dB";
  if (std::isfinite(r.GOverTDb)) main += "; G/T " + FormatFixed(r.GOverTDb, 1) + " dB/K";
  lines.push_back(main);
  if (!std::isfinite(r.FluxJansky) || r.FluxJansky <= 0) {
    lines.push_back(r.Body == CalibrationSource::Sun
                        ? "No G/T: no solar flux is typed ([Calibration] SolarFlux)"
                        : "No G/T: the source's flux is not known at this band");
    return lines;
  }
  std::string flux = "Flux taken: " + FormatFixed(r.FluxJansky, r.FluxJansky < 100 ? 1 : 0) + " Jy";
  if (r.Body == CalibrationSource::Sun && r.FluxFrequencyMHz > 0)
    flux += " (the solar flux typed for " + FormatGeneral(r.FluxFrequencyMHz, 8) + " MHz)";
  flux += ", source size correction " + FormatFixed(r.SizeCorrectionDb, 2) + " dB";
  lines.push_back(flux);
  if (!std::isfinite(r.GOverTDb)) lines.push_back("No G/T: the Y factor is not above 0 dB");
  lines.push_back("Over " + IntegerText(r.Cycles) + (r.Cycles == 1 ? " cycle" : " cycles"));
  return lines;
}

std::vector<std::string> ModelWords(const CalibrationResult& r) {
  std::vector<std::string> lines;
  const PointingModelResult& m = r.Model;
  std::vector<std::string> unclear;
  auto term = [&](PointingTerm t, const std::string& clearText) {
    if (!Fitted(r.Terms, t)) return;
    const TermValue v = TermOf(m, t);
    if (Clear(v.Value, v.Sigma))
      lines.push_back(clearText);
    else
      unclear.push_back(TermName(t));
  };
  const TermValue az = TermOf(m, PointingTerm::AzZero);
  // The term adds to the encoders' reading: positive, they read too low.
  term(PointingTerm::AzZero, "The azimuth encoder reads " + DegreesPlusMinus(std::fabs(az.Value), az.Sigma) +
                                 (az.Value > 0 ? " too far west" : " too far east"));
  const TermValue el = TermOf(m, PointingTerm::ElZero);
  term(PointingTerm::ElZero, "The elevation encoder reads " +
                                 DegreesPlusMinus(std::fabs(el.Value), el.Sigma) +
                                 (el.Value > 0 ? " too low" : " too high"));
  const TermValue col = TermOf(m, PointingTerm::Collimation);
  term(PointingTerm::Collimation, "The beam looks " + DegreesPlusMinus(std::fabs(col.Value), col.Sigma) +
                                      (col.Value > 0 ? " to the right" : " to the left") +
                                      " of square to the elevation axis");
  const TermValue np = TermOf(m, PointingTerm::NonPerpendicularity);
  term(PointingTerm::NonPerpendicularity, "The elevation axis stands " +
                                              DegreesPlusMinus(std::fabs(np.Value), np.Sigma) +
                                              " off square to the azimuth axis");
  // The mast's lean from its north and east parts, each with its uncertainty.
  if (Fitted(r.Terms, PointingTerm::TiltNorth) && Fitted(r.Terms, PointingTerm::TiltEast)) {
    const TermValue n = TermOf(m, PointingTerm::TiltNorth);
    const TermValue e = TermOf(m, PointingTerm::TiltEast);
    const double tilt = std::hypot(n.Value, e.Value);
    const double sigma =
        tilt > 0 ? std::hypot(n.Value * n.Sigma, e.Value * e.Sigma) / tilt : std::hypot(n.Sigma, e.Sigma);
    if (tilt > 0 && Clear(tilt, sigma)) {
      const double toward = NormaliseAzimuth(std::atan2(e.Value, n.Value) / kRad);
      const double towardSigma = std::hypot(e.Value * n.Sigma, n.Value * e.Sigma) / (tilt * tilt) / kRad;
      lines.push_back("The mast leans " + DegreesPlusMinus(tilt, sigma) + " toward azimuth " +
                      FormatFixed(toward, 0) + kDeg + kPlusMinus + FormatFixed(towardSigma, 0) + kDeg);
    } else {
      unclear.push_back("mast tilt");
    }
  }
  const TermValue sag = TermOf(m, PointingTerm::Sag);
  term(PointingTerm::Sag,
       sag.Value > 0 ? "The dish sags " + DegreesPlusMinus(sag.Value, sag.Sigma) + " at the horizon"
                     : "The dish lifts " + DegreesPlusMinus(-sag.Value, sag.Sigma) + " at the horizon");
  if (!unclear.empty()) {
    std::string text = "Within their uncertainty: ";
    for (std::size_t i = 0; i < unclear.size(); ++i) text += (i ? ", " : "") + unclear[i];
    lines.push_back(text);
  }
  lines.push_back("RMS pointing error " + Deg(r.RmsBefore) + " with no correction, " +
                  Deg(r.OffsetsOnly.ResidualRms) + " with offsets only, " + Deg(m.ResidualRms) +
                  " with the model");
  std::string scans = "From " + IntegerText(static_cast<std::int64_t>(r.Scans.size())) + " scans";
  if (r.ScansLeftOut > 0) scans += " (" + IntegerText(r.ScansLeftOut) + " left out)";
  lines.push_back(scans);
  return lines;
}

std::vector<std::string> ResultWords(const CalibrationResult& r, double dishMetres) {
  std::vector<std::string> lines;
  if (r.Kind == Procedure::PointingModel) {
    lines = ModelWords(r);
    lines.push_back(BeamWords(r.Beam, r.BeamSigma, dishMetres, r.BandMHz));
    return lines;
  }
  lines.push_back(AzimuthWords(r.AzOffset, r.AzSigma, r.Where.El));
  lines.push_back(ElevationWords(r.ElOffset, r.ElSigma));
  lines.push_back(BeamWords(r.Beam, r.BeamSigma, dishMetres, r.BandMHz));
  if (r.Kind == Procedure::SunNoise) {
    for (std::string& line : NoiseWords(r, dishMetres)) lines.push_back(std::move(line));
  }
  if (r.SkippedPoints > 0)
    lines.push_back(IntegerText(r.SkippedPoints) + " scan points were out of reach and left out");
  return lines;
}

std::vector<std::string> ModelTermLines(const PointingError& m) {
  if (IsNoModel(m)) return {"no model"};
  return {"azimuth zero " + Deg(m.AzZero, 3),
          "elevation zero " + Deg(m.ElZero, 3),
          "collimation " + Deg(m.Collimation, 3),
          "non-perpendicularity " + Deg(m.NonPerpendicularity, 3),
          "mast tilt " + Deg(m.Tilt, 3) + " toward azimuth " + Deg(m.TiltTowardAz, 1),
          "sag " + Deg(m.Sag, 3)};
}

std::string ModelSummary(const PointingError& m) {
  if (IsNoModel(m)) return "none";
  std::vector<std::string> parts;
  auto add = [&parts](double value, const char* name) {
    if (value != 0) parts.push_back(std::string(name) + " " + Deg(value, 3));
  };
  add(m.AzZero, "azimuth zero");
  add(m.ElZero, "elevation zero");
  add(m.Collimation, "collimation");
  add(m.NonPerpendicularity, "non-perpendicularity");
  if (m.Tilt != 0)
    parts.push_back("mast tilt " + Deg(m.Tilt, 3) + " toward azimuth " + Deg(m.TiltTowardAz, 1));
  add(m.Sag, "sag");
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
  return text;
}

namespace {

std::string Indented(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "    " + line + "\n";
  return text;
}

}  // namespace

ApplyPlan PlanApply(const PointingError& inForce, const CalibrationResult& r) {
  ApplyPlan plan;
  if (r.Kind == Procedure::PointingModel) {
    if (!r.Model.Ok) {
      plan.Why = "the pointing model did not fit";
      return plan;
    }
    plan.FromResult = r.Model.Model;
  } else {
    if (!std::isfinite(r.AzOffset) || !std::isfinite(r.ElOffset) || !std::isfinite(r.Where.El)) {
      plan.Why = "the result has no offsets";
      return plan;
    }
    if (std::fabs(r.Where.El) > kHighestAzimuthWordsEl) {
      plan.Why = "a scan so near the zenith does not tell the azimuth's zero";
      return plan;
    }
    plan.FromResult.AzZero = -r.AzOffset / std::cos(r.Where.El * kRad);
    plan.FromResult.ElZero = -r.ElOffset;
  }
  plan.After = CombineModels(inForce, plan.FromResult);
  plan.Ok = true;
  const char* what = r.Kind == Procedure::CrossScan  ? "cross scan"
                     : r.Kind == Procedure::SunNoise ? "Sun noise run"
                                                     : "pointing model";
  std::string text = "Apply what the " + std::string(what) + " on " + SourceWithArticle(r.Body) + " at " +
                     MinuteText(r.Utc) + " UTC found?\n\n";
  if (r.Kind != Procedure::PointingModel) text += "Only the encoders' zeros are corrected.\n\n";
  text += "In force now:\n" + Indented(ModelTermLines(inForce)) + "\nAfter:\n" +
          Indented(ModelTermLines(plan.After));
  if (r.Kind == Procedure::PointingModel) {
    text += "\nRMS pointing error " + Deg(r.RmsBefore) + " before, " + Deg(r.Model.ResidualRms) +
            " with the model\n";
  }
  plan.Confirmation = text;
  return plan;
}

std::string RemoveConfirmation(const PointingError& inForce) {
  if (IsNoModel(inForce)) return {};
  return "Remove the pointing model in force?\n\nIn force now:\n" + Indented(ModelTermLines(inForce)) +
         "\nAfter: no model\n";
}

std::array<std::string, kResultColumns> ResultHeaders() {
  return {"Time UTC", "Source", "Procedure", "Az offset", "El offset", "Beam", "Y dB", "G/T dB/K"};
}

std::array<std::string, kResultColumns> ResultCells(const CalibrationResult& r) {
  std::array<std::string, kResultColumns> cells;
  cells[0] = MinuteText(r.Utc);
  cells[1] = SourceTitle(r.Body);
  cells[2] = ProcedureTitle(r.Kind);
  if (std::fabs(r.Where.El) <= kHighestAzimuthWordsEl) {
    const double c = std::cos(r.Where.El * kRad);
    const int d = DecimalsFor(r.AzSigma / c, 2);
    cells[3] = FormatFixed(r.AzOffset / c, d) + kPlusMinus + FormatFixed(r.AzSigma / c, d);
  }
  const int d = DecimalsFor(r.ElSigma, 2);
  cells[4] = FormatFixed(r.ElOffset, d) + kPlusMinus + FormatFixed(r.ElSigma, d);
  cells[5] = FormatFixed(r.Beam, 2);
  if (r.Kind == Procedure::SunNoise) {
    cells[6] = FormatFixed(r.YDb, 1);
    if (std::isfinite(r.GOverTDb)) cells[7] = FormatFixed(r.GOverTDb, 1);
  }
  return cells;
}

std::string RunStatusWords(const CalibrationProgress& p) {
  if (!p.Running && p.Status.empty()) return "No run yet";
  const std::string run = std::string(ProcedureTitle(p.Kind)) + " on " + SourceWithArticle(p.Body);
  if (p.Running) return p.Status.empty() ? run + ": starting" : run + ": " + p.Status;
  if (p.LastDone) return run + " done";
  return run + " stopped: " + p.Status;
}

}  // namespace zabs::calibration
