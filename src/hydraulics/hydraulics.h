#pragma once

#include <QString>

class PipeCatalog;
struct PipeParams;

// Manning uniform flow. Units: diameters mm, pipe slopes ‰, ditch gradient a plain fraction,
// ditch width and depth m, velocity m/s, flows m³/s except FindDitchDepth (L/s).
// Every function returns false when it finds nothing or the arithmetic fails (zero roughness
// or diameter, catalogue entries that are no numbers); results are never NaN or infinite.

// Circular pipe at fullness c (1 = full). On failure the outputs computed before it stay written.
bool CircularPipeFlow(double n, double S, double c, double d, double& A, double& P, double& R, double& v, double& Q);
// Trapezoid channel with side slope m (0 = rectangular), gradient S, depth h and bottom width b.
bool ChannelFlow(double m, double S, double n, double h, double b, double& A, double& P, double& R, double& v,
                 double& Q);

// Smallest catalogue diameter (first in catalogue order) whose flow reaches flowM3s at slope S.
// When none does, false with the last (largest) entry's values in the outputs.
bool FindDiameterForSlope(const PipeCatalog& catalog, const QString& material, bool byInner, double flowM3s, double c,
                          double S, double& Q, QString& prefix, double& calcDiameter, double& nominalDiameter,
                          double& v);
// Flow of one catalogue diameter; false when the nominal diameter is not in the list.
bool PipeCapacity(const PipeCatalog& catalog, const QString& material, bool byInner, double nominal, double c, double S,
                  double& Q, QString& prefix, double& calcDiameter, double& v);
// Smallest whole-‰ slope from 2 ‰ on at which the diameter carries flowM3s, within the velocity
// limit (5 m/s for plastic, 10 m/s otherwise). Reads the same lookup as FindDiameterForSlope
// (custom pipe file first), so a diameter offered from that list is the one searched; a
// diameter not in the list means the largest one.
bool FindSlopeForDiameter(const PipeCatalog& catalog, const QString& material, bool byInner, double nominal,
                          double flowM3s, double c, double& S, QString& prefix, double& calcDiameter, double& v,
                          double& Q);
// The same two searches on parameters already looked up, so that a window listing the
// diameters and the search read one and the same catalogue entry.
bool FindDiameterForSlope(const PipeParams& params, bool byInner, double flowM3s, double c, double S, double& Q,
                          QString& prefix, double& calcDiameter, double& nominalDiameter, double& v);
bool FindSlopeForDiameter(const PipeParams& params, bool byInner, double nominal, double flowM3s, double c, double& S,
                          QString& prefix, double& calcDiameter, double& v, double& Q);
// Water depth of a ditch in whole millimetre steps (up to 1000 m) that carries flowLs.
// Not found: false with h, v and Q set to 0.
bool FindDitchDepth(double m, double S, double n, double b, double flowLs, double& h, double& v, double& Q);

// First number in a text ("dn110" gives 110); 0 when it has no digit. Throws AppError for a
// run of digits and points that is no number, such as "1.2.3".
double ExtractNumber(const QString& text);
