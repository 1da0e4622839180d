// The progress figures of a script run and of the run plan.
#pragma once

// The integer part of done / total * 100 in double precision, the division
// first (so 29 of 100 gives 28); 0 when total is 0.
inline long long progressPercent(long long done, long long total) {
    if (total == 0) return 0;
    const double quotient = static_cast<double>(done) / static_cast<double>(total);
    return static_cast<long long>(quotient * 100.0);
}
