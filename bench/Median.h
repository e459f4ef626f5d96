#pragma once
// The middle of a benchmark's samples: what one slow or fast round, on a
// machine whose speed drifts, does not move.

#include <algorithm>
#include <vector>

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
