// The IS family, ISFORMULA, ERROR.TYPE, INFO, SHEET and SHEETS.
#include "function_table.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

// Plan1: A1 empty, B1 "", C1 0, D1 " ", E1 #N/A, F1 text "12", G1 TRUE; A2 holds a formula.
// Plan2 and Plan3 exist; Frio is a sheet whose rows are not loaded.
Workbook information_workbook() {
    Workbook wb = testing::workbook({
        {"Plan1", {{"", "'", "0", "' ", "#N/A", "'12", "TRUE"}, {"3", "5"}}},
        {"Plan2", {{"1"}}},
        {"Plan3", {{"1"}}},
        {"Frio", {}, false},
    });
    wb.sheets[0].rows.make_mut()[1].cells[0].formula = "1+2";
    return wb;
}

TEST(Information, IsFamily) {
    const Workbook wb = information_workbook();
    const FunctionCase cases[] = {
        {"ISBLANK(A1)", "TRUE"},
        {"ISBLANK(B1)", "TRUE"},
        {"ISBLANK(\"\")", "TRUE"},
        {"ISBLANK(C1)", "FALSE"},
        {"ISBLANK(D1)", "FALSE"},
        {"ISBLANK(Z99)", "TRUE"},
        {"ISBLANK(A1, B1)", "#VALUE!"},
        {"ISBLANK()", "#VALUE!"},
        {"ECEL.VAZIA(A1)", "TRUE"},
        {"ISERR(#N/A)", "FALSE"},
        {"ISERR(E1)", "FALSE"},
        {"ISERR(1/0)", "TRUE"},
        {"ISERR(Missing!A1)", "TRUE"},
        {"ISERROR(#N/A)", "TRUE"},
        {"ISERROR(Missing!A1)", "TRUE"},
        {"ISERROR(1)", "FALSE"},
        {"EERROS(#REF!)", "TRUE"},
        {"EERRO(#N/A)", "FALSE"},
        {"ISNA(E1)", "TRUE"},
        {"ISNA(1/0)", "FALSE"},
        {"E.NAO.DISP(#N/A)", "TRUE"},
        {"ISNUMBER(C1)", "TRUE"},
        {"ISNUMBER(F1)", "FALSE"},
        {"ISNUMBER(A1)", "FALSE"},
        {"ENUM(1)", "TRUE"},
        {"ISTEXT(F1)", "TRUE"},
        {"ISTEXT(B1)", "TRUE"},
        {"ISTEXT({\"a\",\"b\"})", "{TRUE,TRUE}"},
        {"ETEXTO(1)", "FALSE"},
        {"ISNONTEXT({\"a\",\"b\"})", "{FALSE,FALSE}"},
        {"ISNONTEXT(F1)", "FALSE"},
        {"ISNONTEXT(A1)", "TRUE"},
        {"ISNONTEXT(#N/A)", "TRUE"},
        {"ISLOGICAL(G1)", "TRUE"},
        {"ISLOGICAL(1)", "FALSE"},
        {"ELOGICO(FALSE)", "TRUE"},
        {"ISNUMBER(A1:A2)", "{FALSE;TRUE}"},
        {"ISERROR(A1:A2)", "{FALSE;FALSE}"},
    };
    check_cases(wb, cases);
}

TEST(Information, IsFormula) {
    const Workbook wb = information_workbook();
    const FunctionCase cases[] = {
        {"ISFORMULA(A2)", "TRUE"},
        {"ISFORMULA(B2)", "FALSE"},
        {"ISFORMULA(Z9999)", "FALSE"},
        {"ISFORMULA(Plan1!A2)", "TRUE"},
        {"ISFORMULA(Plan2!A2)", "FALSE"},
        {"ISFORMULA(A1:A2)", "#VALUE!"},
        {"ISFORMULA(1)", "#VALUE!"},
        {"ISFORMULA(A2, A2)", "#VALUE!"},
        {"ISFORMULA(Plan9!A1)", "#REF!"},
        {"ISFORMULA(Frio!A1)", "#REF!"},
    };
    check_cases(wb, cases);
}

TEST(Information, ErrorTypeAndInfo) {
    const Workbook wb = information_workbook();
    const FunctionCase cases[] = {
        {"ERROR.TYPE(#REF!)", "4"},
        {"ERROR.TYPE(1/0)", "2"},
        {"ERROR.TYPE(\"a\"+1)", "3"},
        {"ERROR.TYPE(#NAME?)", "5"},
        {"ERROR.TYPE(#NUM!)", "6"},
        {"ERROR.TYPE(E1)", "7"},
        {"ERROR.TYPE(#SPILL!)", "#N/A"},
        {"ERROR.TYPE(#CALC!)", "#N/A"},
        {"ERROR.TYPE(5)", "#N/A"},
        {"ERROR.TYPE(A1)", "#N/A"},
        {"TIPO.ERRO(#N/A)", "7"},
        {"ERROR.TYPE()", "#VALUE!"},
        {"INFO(\"recalc\")", "\"Automatic\""},
        {"INFO(\"SYSTEM\")", "\"pcdos\""},
        {"INFO(\"origin\")", "\"$A:$A1\""},
        {"INFO(\"  NumFile \")", "4"},
        {"INFO(\"release\")", "\"Ondrel 1.0\""},
        {"INFO(\"directory\")", "#N/A"},
        {"INFO(\"osversion\")", "#N/A"},
        {"INFO(\"\")", "#VALUE!"},
        {"INFO(\"memavail\")", "#VALUE!"},
        {"INFO(1)", "#VALUE!"},
        {"INFO(E1)", "#N/A"},
        {"INFO(\"recalc\", 1)", "#VALUE!"},
    };
    check_cases(wb, cases);
}

TEST(Information, SheetAndSheets) {
    const Workbook wb = information_workbook();
    const FunctionCase cases[] = {
        {"SHEET()", "1"},
        {"SHEET(Plan2!A1)", "2"},
        {"SHEET(Plan3!A1:B2)", "3"},
        {"SHEET(Plan2:Plan3!A1)", "2"},
        {"SHEET(C5)", "1"},
        {"SHEET(Frio!A1)", "4"},
        {"SHEET(Plan9!A1)", "#N/A"},
        {"SHEET(\"Plan3\")", "3"},
        {"SHEET(\"plan2\")", "2"},
        {"SHEET(\"Nenhuma\")", "#N/A"},
        {"SHEET(1)", "#N/A"},
        {"SHEET(1/0)", "#DIV/0!"},
        {"SHEET(1, 2)", "#VALUE!"},
        {"SHEETS()", "4"},
        {"SHEETS(Plan1:Plan3!A1)", "3"},
        {"SHEETS(Plan3:Plan1!A1)", "3"},
        {"SHEETS(Plan2:Plan3!A1:B5)", "2"},
        {"SHEETS(A1)", "1"},
        {"SHEETS(Plan2!A1)", "1"},
        {"SHEETS(5)", "#VALUE!"},
        {"SHEETS(Plan9!A1)", "#REF!"},
        {"SHEETS(Plan1:Frio!A1)", "#REF!"},
        {"SHEETS(A1, A2)", "#VALUE!"},
    };
    check_cases(wb, cases);

    // On another sheet the position is that sheet's; a sheet that shares a name only up to the
    // case is found when no sheet has the exact name.
    const Workbook named = testing::workbook({{"Plan1", {}}, {"plan2", {}}, {"Plan2", {}}, {"Resumo", {}}});
    const testing::FormulaCase own[] = {
        {"SHEET()", "4"},
        {"SHEET(\"Plan2\")", "3"},
        {"SHEET(\"plan2\")", "2"},
        {"SHEET(\"PLAN2\")", "2"},
        {"SHEET(A1)", "4"},
    };
    testing::expect_results(named, own, 3);
}

}  // namespace
}  // namespace ondrel::sheets::formula
