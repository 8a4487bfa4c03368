#pragma once
// The function groups of the dispatcher, one per group of the catalogue. Each returns its table of
// {English name, implementation}; see dispatcher.hpp for how to add functions.
#include "sheets/formula/dispatcher.hpp"

#include <span>

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> counting();  // COUNTIF, COUNTIFS
std::span<const FunctionEntry> logical_text();  // Logical and text functions of the dispatcher
std::span<const FunctionEntry> aggregate_reference();  // Aggregate, reference and financial functions of the dispatcher
std::span<const FunctionEntry> dynamic_array();  // FILTER, SEQUENCE, SORT, SORTBY, UNIQUE
std::span<const FunctionEntry> information();  // Information functions
std::span<const FunctionEntry> conditional_aggregation();  // AVERAGEIF, AVERAGEIFS, MAXIFS, MINIFS, SUMIF, SUMIFS
std::span<const FunctionEntry> engineering();  // Engineering functions
std::span<const FunctionEntry> cell_type();  // CELL, N, TYPE
std::span<const FunctionEntry> arithmetic_logical();  // Arithmetic and logical functions
std::span<const FunctionEntry> payment_regression();  // Payment, cash-flow and regression functions
std::span<const FunctionEntry> char_date_now();  // CHAR, CODE, DATE, DAYS, NOW
std::span<const FunctionEntry> database();  // Database functions
std::span<const FunctionEntry> lookup_reference();  // ADDRESS, HLOOKUP, INDIRECT, VLOOKUP, XLOOKUP
std::span<const FunctionEntry> date_arithmetic();  // DATEDIF, EOMONTH, WEEKDAY, WEEKNUM, WORKDAY, YEARFRAC
std::span<const FunctionEntry> math_statistics();  // Math and statistics functions
std::span<const FunctionEntry> text_join_errors();  // IFERROR, REPLACE, TEXTJOIN
std::span<const FunctionEntry> query();  // SQLQUERY
std::span<const FunctionEntry> date_serial();  // DATEVALUE, DAY, MONTH, TIMEVALUE, YEAR
std::span<const FunctionEntry> rounding_trig();  // Rounding, logarithm, trigonometric, SUMPRODUCT and text-case functions
std::span<const FunctionEntry> aggregate();  // AGGREGATE
std::span<const FunctionEntry> workday();  // DAYS360, ISOWEEKNUM, NETWORKDAYS.INTL, WORKDAY.INTL
std::span<const FunctionEntry> descriptive_statistics();  // Descriptive statistics of the second dispatcher
std::span<const FunctionEntry> exclusive_percentiles();  // PERCENTILE.EXC, PERCENTRANK, PERCENTRANK.INC, QUARTILE.EXC
std::span<const FunctionEntry> regression();  // Regression and paired sums
std::span<const FunctionEntry> matrix();  // MDETERM, MINVERSE, MMULT, TRANSPOSE
std::span<const FunctionEntry> depreciation_counting();  // COMBIN, DB, DDB, FACT, PERMUT, QUOTIENT, SLN, SYD
std::span<const FunctionEntry> lookup_hyperlink();  // FORMULATEXT, HYPERLINK, LOOKUP
std::span<const FunctionEntry> financial();  // Financial functions
std::span<const FunctionEntry> text_functions();  // Text functions
std::span<const FunctionEntry> lookup_choice();  // CHOOSE, IFNA, INDEX, MATCH, OFFSET, SWITCH, XMATCH
std::span<const FunctionEntry> math_trig();  // Math and trigonometric functions
std::span<const FunctionEntry> statistical();  // Statistical functions
std::span<const FunctionEntry> text_format();  // TEXT
std::span<const FunctionEntry> time_date_shift();  // EDATE, HOUR, MINUTE, SECOND, TIME, TODAY

// Every group in catalogue order.
std::span<std::span<const FunctionEntry> (*const)()> all_groups();

}  // namespace ondrel::sheets::formula::functions
