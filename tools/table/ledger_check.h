// The ledger check of an installation: STORE and LACKGOOD recomputed from the
// stock-in and stock-out notes.
//
// For every goods that STORE holds, with the year, quarter and month of the
// reference date as the periods:
//   - the stock-in and stock-out totals of each period (fields 15..20) are the
//     sums of the note quantities (field 6) of the goods dated from the
//     period's start to its end (field 9); a period whose totals are 0 and whose
//     opening stock is the stock has been reorganised since it began and is
//     compared from then on, so only its own balance is checked. A period not
//     reorganised yet still holds the totals since the last run: when an
//     earlier start explains the totals better, the listing names it ("the
//     last reorganisation was for 2026-12") and the totals are checked from
//     there on. A reorganisation recorded in STOCKLOG (beside STORE) fixes
//     the start exactly: the totals are what the notes gained since it ran,
//     whatever their dates, so notes of the day it ran fall on their side;
//   - the stock (field 21) is each period's opening stock plus its stock-in
//     minus its stock-out (fields 12..14).
// For every goods: its shortage in LACKGOOD (field 6, no record for none) is
// what its stock-out notes asked for and did not get (field 7 minus field 6)
// less what its stock-in notes covered (field 7).
// Notes of goods that STORE does not hold moved no stock and count for the
// shortage only; the listing names such goods in a note. A stock set by hand
// and notes cleared, as STOCKLOG records them, are named and explain what
// they changed; notes cleared from a table but held in a backup on a mapped
// drive are counted from the backup. A stock set by hand in the stock settings is no movement: the
// goods is listed, since its stock no longer follows from the notes. So is a
// goods whose note of an earlier period was deleted: its take-back comes off the
// totals of the running periods.
#pragma once
#include <cstdio>
#include <string>

// Checks the installation in dir (its CONFIG names the data directory), with the
// reference date "YYYY-MM-DD" (empty: today). Lists every disagreement on out;
// 0 when there is none, 1 when there is one, 2 when the tables cannot be read
// (the reason on err).
int ledger_check(const std::string& dir, const std::string& date, FILE* out, FILE* err);
