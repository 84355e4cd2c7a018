#pragma once

// Internals of the ditch-depth search, open for tests and benchmarks.
namespace hydraulics_detail {

inline constexpr double DepthStep = 0.001;          // one millimetre, added once per step
inline constexpr long long MaxDepthSteps = 1000000; // 1000 m

// The depth after k steps of `h += DepthStep` from 0, bit for bit, without taking the k steps.
double RepeatedStepSum(long long k);

// The plain millimetre-by-millimetre search, up to a million evaluations.
bool FindDitchDepthReference(double m, double S, double n, double b, double flowLs, double& h, double& v, double& Q);

} // namespace hydraulics_detail
