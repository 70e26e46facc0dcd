/*
 * Maps each value onto one profile write under the current section and key: longs and clamped,
 * truncated doubles go in as integers, strings and bools as text.
 */
#include "prof_serializer.h"

#include <cmath>
#include <limits>

void ProfSerializer::PutLong(qint32 value)
{
    profile.WriteProfileInt(section, key, value);
}

void ProfSerializer::PutDouble(double value)
{
    // Truncation toward zero; out of int's range (or not a number) a cast would be undefined.
    int n = 0;
    // A NaN stores 0. For example, 3.9 stores 3, -3.9 stores -3, and 1e12 stores int's maximum.
    if (std::isnan(value))
        n = 0;
    else if (value >= double(std::numeric_limits<int>::max()))
        n = std::numeric_limits<int>::max();
    else if (value <= double(std::numeric_limits<int>::min()))
        n = std::numeric_limits<int>::min();
    else
        n = int(std::trunc(value));
    profile.WriteProfileInt(section, key, n);
}

void ProfSerializer::PutString(const QByteArray& value)
{
    profile.WriteProfileString(section, key, QString::fromUtf8(value));
}

void ProfSerializer::PutBool(bool value)
{
    profile.WriteProfileString(section, key, value ? "true" : "false");
}
