// The help topics by name: a key read with read_key_help (topic) opens the
// help viewer on the topic's lines of the help file at F1 (the viewer's table
// entry topic - 1). kHelpNone lets F1 through to the caller.
#pragma once
#include <cstdint>

enum HelpTopicNumber : int16_t {
  kHelpNone = 0,
  kHelpPrinter = 1,            // the printer's paper question
  kHelpReportViewer = 2,       // a report browsed on the screen
  kHelpYesNo = 3,              // a yes/no question
  kHelpQueryConditions = 4,    // typing the conditions of a query
  kHelpConditionFields = 5,    // choosing the condition fields
  kHelpDisplayFields = 6,      // choosing the shown fields
  kHelpQueryResult = 7,        // the result menu of a query
  kHelpSavedName = 8,          // naming a query or a statistics to save it
  kHelpTimeRange = 9,          // the time range of a statistics
  kHelpYearRange = 10,         // months or quarters of a year
  kHelpGroupingField = 11,     // what a statistics groups by
  kHelpCountedFields = 12,     // what a statistics sums
  kHelpStatisticsResult = 13,  // the result menu of a statistics
  kHelpCharts = 14,            // the chart menu
  kHelpMenus = 15,             // the bar and pull-down menus
  kHelpSavedConditions = 17,   // choosing a saved query or statistics
  kHelpRecordForm = 18,        // the record entry form
  kHelpLookup = 19,            // a lookup list
  kHelpRecordBrowser = 24,     // the card and diary browser
};
