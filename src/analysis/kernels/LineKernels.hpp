#pragma once
// Internal to the transform steps: the loops that run once per line of a spectrum of up to a million lines,
// built for the x86-64 baseline and for AVX2 with FMA, the better chosen when the program starts.

#include <cstddef>

namespace velmar::analysis::detail {

// For the complex values z (interleaved re, im) of `count` lines: values[i] = |z(i)|·scale and phases[i] =
// LinePhase(z(i)) (TrigTables.hpp). `phases` may be null when no phases are wanted.
void MagnitudesAndPhases(const double* z, std::size_t count, double scale, double* values, double* phases);

// max |y[i]| over i < count, NaNs passed over; 0 for no values.
double LargestMagnitude(const double* y, std::size_t count);

// y[i] := 0 for i < zeroed and where x(i) = 0, else y[i]·factor/x(i), with x(i) = x0 + i·dx.
void DivideByFrequency(double* y, std::size_t count, double x0, double dx, double factor, std::size_t zeroed);

// y[i] := y[i]·factor·x(i), with x(i) = x0 + i·dx.
void MultiplyByFrequency(double* y, std::size_t count, double x0, double dx, double factor);

// p[i] := NormalizeAngle(p[i] + turn), for |turn| < 360.
void TurnPhases(double* p, std::size_t count, double turn);

// out[j] = w(j)·y[j] for j < n, the window w(j) = a − b·cos(2πj/(n − 1)) symmetric about the middle, with
// the cosine formed as RootTable(n − 1) forms it: `high` and `low` are that table's High() and Low() as
// interleaved (cos, sin) pairs. out may not overlap y.
void SymmetricWindow(const double* y, std::size_t n, double a, double b, const double* high,
                     const double* low, double* out);

// An integration of spectrum lines done as they are made: DivideByFrequency(factor, x0, dx, zeroed) on the
// values and TurnPhases(turn) on the phases.
struct LineIntegration {
    double factor = 0;
    double x0 = 0;
    double dx = 0;
    std::size_t zeroed = 0;
    double turn = 0;
};

// Lines first … first + count − 1 of a spectrum from their complex values z: MagnitudesAndPhases, then,
// when `integration` is set, its division and turn, with the line numbers counted from `first` as over the
// whole spectrum. Returns LargestMagnitude of the values written. Meant for runs of lines that stay in
// cache, so that a million lines are swept once instead of once per operation; the results are those of
// the separate calls, bit for bit.
double SpectrumLines(const double* z, std::size_t count, double scale, const LineIntegration* integration,
                     std::size_t first, double* values, double* phases);

}  // namespace velmar::analysis::detail
