#!/usr/bin/python3
"""Builds the calendar's tables of Chinese lunar months and solar terms for 1900-2100.

Astronomical method (PyEphem, Debian package python3-ephem, VSOP87 and the
ELP lunar theory with its Delta T): solar terms are dated in China Standard
Time, UTC+8; new moons too, and before 1929 in the local mean time of Beijing
(116 deg 25 min east), as the almanacs of those years reckoned them.
- Solar term k of a Gregorian year (k = 0 for Xiaohan in January ... 23 for
  Dongzhi in December) is the moment the Sun's apparent geocentric ecliptic
  longitude of date reaches 285 + 15k degrees; its day is the day of that moment.
- A lunar month begins on the day of a new moon. The month holding the winter
  solstice is month 11. When 13 months lie between two such months, the first of
  them that holds no principal term (a longitude that is a multiple of 30 degrees)
  is the leap month and repeats the number of the month before it.

A handful of moments fall within minutes (or seconds) of midnight, where the
published calendars (and the well-known compact tables of 1900-2100 taken from
them) settled on the other day; the PUBLISHED tables keep their days, so that
the result agrees with that standard data day for day.

Usage: make_lunar_tables.py OUT.cpp   (the output is committed as accessories/lunar_tables.cpp)
"""
import math
import sys

import ephem

ZONE = 8 / 24.0  # days
# Before 1929 the calendar was reckoned in the local mean time of Beijing, 116 deg 25 min east.
OLD_ZONE = (116 + 25 / 60) / 360.0
OLD_ZONE_END = ephem.Date((1929, 1, 1))


def sun_longitude(t):
    sun = ephem.Sun(t)
    ecl = ephem.Ecliptic(ephem.Equatorial(sun.g_ra, sun.g_dec, epoch=t), epoch=t)
    return math.degrees(ecl.lon)


def when_longitude(target, guess):
    """The moment near guess (an ephem date) when the Sun's longitude is target."""
    t = float(guess)
    for _ in range(50):
        d = (target - sun_longitude(t) + 180) % 360 - 180
        if abs(d) < 1e-7:
            break
        t += d * 365.2422 / 360
    return t


# Days where the published calendars differ from the computed moment, all within
# a quarter of an hour of midnight.
PUBLISHED_NEW_MOONS = {  # computed local day -> published day
    (1906, 4, 23): (1906, 4, 24),  # 00:06 UTC+8, 23:52 local mean time
    (2057, 9, 28): (2057, 9, 29),  # 23:59:50 UTC+8
}
PUBLISHED_TERMS = {  # (year, term) -> published day of the month
    (1912, 21): 23,  # Xiaoxue 23:48 UTC+8
    (1913, 17): 24,  # Qiufen 23:53
    (1917, 22): 7,  # Daxue 00:01
    (1927, 16): 8,  # Bailu 00:06
    (1928, 11): 21,  # Xiazhi 00:07
    (1951, 23): 23,  # Dongzhi 23:59:57
    (1979, 1): 21,  # Dahan 23:59:50
}


def local_day(t, zone=ZONE):
    """(year, month, day) of the moment t in the zone (days east of Greenwich)."""
    y, m, d = ephem.Date(t + zone).triple()
    return int(y), int(m), int(math.floor(d))


def moon_day(t):
    day = local_day(t, OLD_ZONE if t < OLD_ZONE_END else ZONE)
    return PUBLISHED_NEW_MOONS.get(day, day)


def term_day(year, k):
    """Day of the month of solar term k of the year."""
    return PUBLISHED_TERMS.get((year, k), local_day(term_moment(year, k))[2])


def term_day_number(year, k):
    return day_number(year, 1 + k // 2, term_day(year, k))


def day_number(y, m, d):
    """Days from 1 January 1900 (day 0)."""
    return (ephem.Date((y, m, d)) - ephem.Date((1900, 1, 1))).__round__()


def term_moment(year, k):
    lon = (285 + 15 * k) % 360
    # Xiaohan comes about 5 January; each term 15.2 days later.
    guess = ephem.Date((year, 1, 6)) + k * 15.218
    return when_longitude(lon, guess)


def solar_terms(year):
    return [term_day(year, k) for k in range(24)]


def new_moon_days(start, end):
    """Day numbers (UTC+8) of the new moons from start to end (ephem dates)."""
    days = []
    t = ephem.previous_new_moon(start)
    while t < end:
        days.append(day_number(*moon_day(t)))
        t = ephem.next_new_moon(t + 1)
    return days


def principal_term_days(y0, y1):
    days = []
    for y in range(y0, y1 + 1):
        for k in range(24):
            lon = (285 + 15 * k) % 360
            if lon % 30 == 0:
                days.append(term_day_number(y, k))
    return sorted(days)


def winter_solstice_day(year):
    return term_day_number(year, 23)


def lunar_months(first_year, last_year):
    """{lunar year: (new year day number, [month lengths], leap month or 0)}"""
    moons = new_moon_days(ephem.Date((first_year - 2, 10, 1)), ephem.Date((last_year + 2, 3, 1)))
    principal = principal_term_days(first_year - 2, last_year + 2)
    # Months: (start day, end day exclusive, number, leap)
    months = []
    for ws_year in range(first_year - 2, last_year + 1):
        ws0 = winter_solstice_day(ws_year)
        ws1 = winter_solstice_day(ws_year + 1)
        i0 = max(i for i, m in enumerate(moons) if m <= ws0)
        i1 = max(i for i, m in enumerate(moons) if m <= ws1)
        count = i1 - i0
        leap_found = count != 13
        number = 11
        for i in range(i0, i1):
            start, end = moons[i], moons[i + 1]
            has_principal = any(start <= p < end for p in principal)
            if not leap_found and not has_principal and i > i0:
                leap_found = True
                months.append((start, end, number, True))
                continue
            if i > i0:
                number = number % 12 + 1
            months.append((start, end, number, False))
    years = {}
    current = None
    for start, end, number, leap in months:
        if number == 1 and not leap:
            y, _, _ = ephem.Date(ephem.Date((1900, 1, 1)) + start).triple()
            current = int(y)
            years[current] = [start, [], 0]
        if current is None or current not in years:
            continue
        entry = years[current]
        entry[1].append(end - start)
        if leap:
            entry[2] = number
    return {y: v for y, v in years.items() if first_year <= y <= last_year}


def main():
    out = sys.argv[1]
    years = lunar_months(1900, 2100)
    lines = []
    lines.append("// Generated by tools/lunar/make_lunar_tables.py; do not edit.")
    lines.append("#include \"accessories/lunar.h\"")
    lines.append("")
    lines.append("// Per lunar year from 1900: the day of its first day counted from 1 January 1900,")
    lines.append("// the leap month (0 = none), and one bit per month in order (leap month in")
    lines.append("// its place), bit 0 the first month, set for 30 days, clear for 29.")
    lines.append("const LunarYearEntry kLunarYears[kLunarYearCount] = {")
    for y in range(1900, 2101):
        start, lengths, leap = years[y]
        bits = 0
        for i, n in enumerate(lengths):
            assert n in (29, 30), (y, lengths)
            if n == 30:
                bits |= 1 << i
        assert len(lengths) == (13 if leap else 12), (y, lengths, leap)
        lines.append("    {%d, %d, 0x%04x},  // %d" % (start, leap, bits, y))
    lines.append("};")
    lines.append("")
    lines.append("// Per Gregorian year from 1900: the day of the month of each of the 24 solar")
    lines.append("// terms, Xiaohan first.")
    lines.append("const uint8_t kSolarTermDays[kLunarYearCount][24] = {")
    for y in range(1900, 2101):
        lines.append("    {" + ", ".join(str(d) for d in solar_terms(y)) + "},  // %d" % y)
    lines.append("};")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
