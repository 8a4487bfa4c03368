#include "sheets/formula/translation.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

TEST(DecimalSeparators, CommasToPoints) {
    const struct {
        const char* in;
        bool argument_commas;
        const char* out;
    } cases[] = {
        {"=SOMA(1,5;2)", true, "=SOMA(1.5;2)"},
        {"=ARRED(1,5)", true, "=ARRED(1,5)"},
        {"=ARRED(1,5)", false, "=ARRED(1.5)"},
        {"=(1,5)*2", true, "=(1.5)*2"},
        {"=(1,5)*2", false, "=(1.5)*2"},
        {"=A1,5", false, "=A1,5"},
        {"=1,5E3", false, "=1,5E3"},
        {"=$1,5", false, "=$1,5"},
        {"=1,2,3", false, "=1,2,3"},
        {"=-1,5%", false, "=-1.5%"},
        {"=1,5 ", false, "=1.5 "},
        {"=\"1,5\"&'a,1'!B1", false, "=\"1,5\"&'a,1'!B1"},
        {"={1,5}", false, "={1,5}"},
        {"=F(G(1,5);2)", true, "=F(G(1.5);2)"},
        {"=F(\"x;y\";1,5)", true, "=F(\"x;y\";1.5)"},
        {"=F(\"x;y\",1,5)", true, "=F(\"x;y\",1,5)"},  // a ";" inside quotes does not count
    };
    for (const auto& c : cases) {
        const EditedText out = decimal_commas_to_points(c.in, c.argument_commas);
        EXPECT_EQ(out.view(), c.out) << c.in;
        EXPECT_EQ(out.changed(), std::string_view(c.in) != c.out) << c.in;
    }
    // An unchanged text is a view of the input itself.
    const std::string_view text = "=SOMA(A1;B1)";
    EXPECT_EQ(decimal_commas_to_points(text, true).view().data(), text.data());
}

TEST(DecimalSeparators, PointsToCommas) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"=SOMA(1.5;2)", "=SOMA(1,5;2)"}, {"=SUM(1.5,2)", "=SUM(1.5,2)"}, {"=A1.5", "=A1.5"},       {"={1.5}", "={1.5}"},
        {"=\"1.5\"", "=\"1.5\""},       {"=Plan1.5!A1", "=Plan1.5!A1"}, {"=1.2.3", "=1.2.3"},
    };
    for (const auto& c : cases) EXPECT_EQ(decimal_points_to_commas(c.in).view(), c.out) << c.in;
    EXPECT_EQ(skip_quoted("'a''b'!A1", 0, '\''), 6u);
    EXPECT_EQ(skip_quoted("\"abc", 0, '"'), 4u);
}


TEST(Translation, FileFormToDisplayForm) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"=SUM(A1,B1)", "=SOMA(A1;B1)"},
        {"=IF(A1,true,1)", "=SE(A1;VERDADEIRO;1)"},
        {"=IF(A1>0,TRUE,FALSE)", "=SE(A1>0;VERDADEIRO;FALSO)"},
        {"=_xlfn._xlws.SORT(A1:A9)", "=CLASSIFICAR(A1:A9)"},
        {"=_xlfn.XLOOKUP(1,A:A,B:B)", "=_xlfn.XLOOKUP(1;A:A;B:B)"},
        {"=_xlfn.SEQUENCE(3)", "=SEQUÊNCIA(3)"},
        {"=_xlws.SORT(A1:A9)", "=_xlws.SORT(A1:A9)"},
        {"=sum(1)", "=sum(1)"},
        {"=SUM(1.5,2)", "=SOMA(1,5;2)"},
        {"=AVERAGE(1.5,-2.25%)", "=MÉDIA(1,5;-2,25%)"},
        {"={1,2;3,4}", "={1,2;3,4}"},
        {"={1.5,2}", "={1.5,2}"},
        {"=\"a,b\"&'x,y'!A1", "=\"a,b\"&'x,y'!A1"},
        {"=#N/A", "=#N/D"},
        {"=IFERROR(#VALUE!,#NAME?)&#NUM!&#NULL!&#REF!&#DIV/0!", "=SEERRO(#VALOR!;#NOME?)&#NÚM!&#NULO!&#REF!&#DIV/0!"},
        {"=#n/a", "=#N/D"},
        {"=Tabela1[[#Headers],[Vendas]]", "=Tabela1[[#Cabeçalhos];[Vendas]]"},
        {"=Tabela1[[#This Row], [Vendas]]", "=Tabela1[[#Esta Linha]; [Vendas]]"},
        {"=Tabela1[#Totals]", "=Tabela1[#Totais]"},
        {"=Tabela1[[#all],[A,B]]", "=Tabela1[[#Tudo];[A,B]]"},
        {"=Tabela1['#Headers]", "=Tabela1['#Headers]"},
        {"=[1]Plan1!A1+[23]Plan2!B2", "=[1]Plan1!A1+[23]Plan2!B2"},
        {"=TRUE!A1", "=TRUE!A1"},
        {"=Plan1.5!A1*1.5", "=Plan1.5!A1*1,5"},
        {"=A1,5", "=A1;5"},
        {"=TRUE()", "=TRUE()"},
        {"=SUM (A1)", "=SUM (A1)"},
        {"=[TRUE", "=[TRUE"},
        {"=MODE(1),COUNTBLANK(A1),SWITCH(1,1,2)", "=MODO(1);CONTAR.VAZIO(A1);PARÂMETRO(1;1;2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(formula_to_pt_br(c.in).view(), c.out) << c.in;
}

TEST(Translation, DisplayFormToFileForm) {
    const struct {
        const char* in;
        bool argument_commas;
        const char* out;
    } cases[] = {
        {"=SOMA(A1;B1)", false, "=SUM(A1,B1)"},
        {"=SE(A1>0;VERDADEIRO;FALSO)", false, "=IF(A1>0,TRUE,FALSE)"},
        {"=SE(A1>0;verdadeiro;Falso)", false, "=IF(A1>0,TRUE,FALSE)"},
        {"=E(VERDADEIRO)", false, "=AND(TRUE)"},
        {"=média(1,5;2)", false, "=AVERAGE(1.5,2)"},
        {"=Média(1)", false, "=AVERAGE(1)"},
        {"=sum(1)", false, "=SUM(1)"},
        {"=minhafunção(1)", false, "=MINHAFUNCAO(1)"},
        {"=MINHAFUNÇÃO(1)", false, "=MINHAFUNCAO(1)"},
        {"=AÑO(1)", false, "=AÑO(1)"},
        {"=_xlfn.soma(1)", false, "=_xlfn.soma(1)"},
        {"=SOMA (A1)", false, "=SOMA (A1)"},
        {"=#N/D", false, "=#N/A"},
        {"=#n/d", false, "=#N/A"},
        {"=#NÚM!+#núm!", false, "=#NUM!+#núm!"},
        {"=#REF!", false, "=#REF!"},
        {"=\"a;b\"&'x;y'!A1;2", false, "=\"a;b\"&'x;y'!A1,2"},
        {"={1;2}", false, "={1;2}"},
        {"={1,2}", false, "={1,2}"},
        {"=Tabela1[[#Esta Linha];[Preço]]", false, "=Tabela1[[#This Row],[Preço]]"},
        {"=Tabela1[[#CABEÇALHOS] ; [Preço]]", false, "=Tabela1[[#Headers] , [Preço]]"},
        {"=Tabela1[[#cabeçalhos];[Preço;x]]", false, "=Tabela1[[#Headers],[Preço;x]]"},
        {"=Tabela1[#Headers]", false, "=Tabela1[#Headers]"},
        {"=[1]Plan1!A1", false, "=[1]Plan1!A1"},
        {"=ARRED(1,5)", true, "=ROUND(1,5)"},
        {"=ARRED(1,5)", false, "=ROUND(1.5)"},
        {"=SOMA(1;\r\n2;\r3)", false, "=SUM(1,\n2,\n3)"},
        {"=[VERDADEIRO", false, "=[VERDADEIRO"},
        {"=VERDADEIRO(1)", false, "=VERDADEIRO(1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(formula_to_en(c.in, c.argument_commas).view(), c.out) << c.in;
}

TEST(Translation, BoundNamesAndFilePrefixes) {
    // Display form and file form of each formula; each converts to the other.
    const struct {
        const char* display;
        const char* file;
    } cases[] = {
        // LET and LAMBDA carry their prefix in files, and their names the parameter prefix.
        {"=LET(f;LAMBDA(a;b;a*b);f(3;4))", "=_xlfn.LET(_xlpm.f,_xlfn.LAMBDA(_xlpm.a,_xlpm.b,_xlpm.a*_xlpm.b),_xlpm.f(3,4))"},
        {"=LAMBDA(x;x*2)(21)", "=_xlfn.LAMBDA(_xlpm.x,_xlpm.x*2)(21)"},
        // A bound name is never translated, even where it spells a function.
        {"=LET(taxa;LAMBDA(x;x*2);taxa(5))", "=_xlfn.LET(_xlpm.taxa,_xlfn.LAMBDA(_xlpm.x,_xlpm.x*2),_xlpm.taxa(5))"},
        {"=LET(SUM;LAMBDA(a;b;a*b);SUM(3;4))", "=_xlfn.LET(_xlpm.SUM,_xlfn.LAMBDA(_xlpm.a,_xlpm.b,_xlpm.a*_xlpm.b),_xlpm.SUM(3,4))"},
        // ... and only inside the call that binds it.
        {"=LET(taxa;2;taxa)+TAXA(1;2;3)+SOMA(x)", "=_xlfn.LET(_xlpm.taxa,2,_xlpm.taxa)+RATE(1,2,3)+SUM(x)"},
        {"=LET(x;SOMA(1;2);y;x+1;SE(y>x;y;x))",
         "=_xlfn.LET(_xlpm.x,SUM(1,2),_xlpm.y,_xlpm.x+1,IF(_xlpm.y>_xlpm.x,_xlpm.y,_xlpm.x))"},
        {"=LET(x;1;LAMBDA(x;y;x+y)(x;2))", "=_xlfn.LET(_xlpm.x,1,_xlfn.LAMBDA(_xlpm.x,_xlpm.y,_xlpm.x+_xlpm.y)(_xlpm.x,2))"},
        {"=LET(t;\"x;y\";t&{1;2})", "=_xlfn.LET(_xlpm.t,\"x;y\",_xlpm.t&{1;2})"},
        // Every newer function keeps its prefix, also beside one written with it.
        {"=_xlfn.XLOOKUP(1;A:A;B:B)+DESVPADP(A1:A3)", "=_xlfn.XLOOKUP(1,A:A,B:B)+_xlfn.STDEV.P(A1:A3)"},
        {"=SOMA(CLASSIFICAR(A1:A9))", "=SUM(_xlfn._xlws.SORT(A1:A9))"},
        {"=SEERRO(SENÃO.DISP(1;2);0)", "=IFERROR(_xlfn.IFNA(1,2),0)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formula_to_en(c.display, false).view(), c.file) << c.display;
        EXPECT_EQ(formula_to_pt_br(c.file).view(), c.display) << c.file;
    }
}

TEST(Translation, RoundTripsAndBorrowsUnchangedText) {
    // Display form to file form gives the expected file text, and back gives the display text
    // again: decimal commas, ";" separators, Portuguese names, booleans and error literals, table
    // items, and texts and sheet names that hold separators.
    const struct {
        const char* display;
        const char* file;
    } corpus[] = {
        {"=SOMA(A1;B1)", "=SUM(A1,B1)"},
        {"=SE(A1>0,5;\"a;b\";FALSO)", "=IF(A1>0.5,\"a;b\",FALSE)"},
        {"=PROCV(1,25;'Plan 1;x'!A1:B9;2;FALSO)", "=VLOOKUP(1.25,'Plan 1;x'!A1:B9,2,FALSE)"},
        {"=Tabela1[[#Cabeçalhos];[Preço]]+SOMA(Tabela1[#Totais])", "=Tabela1[[#Headers],[Preço]]+SUM(Tabela1[#Totals])"},
        {"=CONT.SE(A:A;\">=1,5\")&\";\"&#N/D", "=COUNTIF(A:A,\">=1,5\")&\";\"&#N/A"},
        {"=MÉDIA({1,5;2};-3,25%)", "=AVERAGE({1,5;2},-3.25%)"},
        {"=SEERRO(ÍNDICE(A1:B2;2;1);#VALOR!)", "=IFERROR(INDEX(A1:B2,2,1),#VALUE!)"},
        {"=LET(x;1,5;LAMBDA(y;x*y)(2))", "=_xlfn.LET(_xlpm.x,1.5,_xlfn.LAMBDA(_xlpm.y,_xlpm.x*_xlpm.y)(2))"},
        {"=[1]Plan1!A1*2,5", "=[1]Plan1!A1*2.5"},
        {"=_xlfn.XLOOKUP(1;A:A;B:B)", "=_xlfn.XLOOKUP(1,A:A,B:B)"},
        {"=SOMA(1,5;2,25;-3,5%)", "=SUM(1.5,2.25,-3.5%)"},
        {"=SE(E(A1>=1,5;NÃO(B1));\"x;y,z\";\"1,5\")", "=IF(AND(A1>=1.5,NOT(B1)),\"x;y,z\",\"1,5\")"},
        {"=CONCATENAR(\"a,b\";\";\";'Vendas; 2024'!A1)", "=CONCATENATE(\"a,b\",\";\",'Vendas; 2024'!A1)"},
        {"=Vendas[[#Esta Linha];[Preço]]*1,1", "=Vendas[[#This Row],[Preço]]*1.1"},
        {"=SOMA(Vendas[Preço])/CONT.NÚM(Vendas[[#Dados];[Qtd]])", "=SUM(Vendas[Preço])/COUNT(Vendas[[#Data],[Qtd]])"},
        {"=SOMA(Tabela1[[#Tudo];[Preço]:[Qtd]])", "=SUM(Tabela1[[#All],[Preço]:[Qtd]])"},
        {"=ARRED(MÉDIA(A1:A9);2)&\" R$\"", "=ROUND(AVERAGE(A1:A9),2)&\" R$\""},
        {"=SEERRO(PROCH(A1;B1:C9;2;FALSO);\"não achou; ok\")", "=IFERROR(HLOOKUP(A1,B1:C9,2,FALSE),\"não achou; ok\")"},
        {"=SEERRO(1/0;#N/D)+#NÚM!", "=IFERROR(1/0,#N/A)+#NUM!"},
        {"=VERDADEIRO+FALSO*2,5", "=TRUE+FALSE*2.5"},
        {"=DIATRABALHOTOTAL(45292;45298;Feriados)", "=NETWORKDAYS(45292,45298,Feriados)"},
        {"=SOMA(Plan1:Plan3!A1;[1]Plan1!B2)", "=SUM(Plan1:Plan3!A1,[1]Plan1!B2)"},
        {"=\"Texto com ; e , e 1,5\"&TEXTO(A1;\"0,00\")", "=\"Texto com ; e , e 1,5\"&TEXT(A1,\"0,00\")"},
        {"=MÁXIMO(A1:A9;0,5)-MÍNIMO(1;2)", "=MAX(A1:A9,0.5)-MIN(1,2)"},
        {"=SE(A1=\"\";\"\";LIN(A1)&\";\"&COL(A1))", "=IF(A1=\"\",\"\",ROW(A1)&\";\"&COLUMN(A1))"},
    };
    for (const auto& c : corpus) {
        const std::string file = std::string(formula_to_en(c.display, false).view());
        EXPECT_EQ(file, c.file) << c.display;
        EXPECT_EQ(formula_to_pt_br(file).view(), c.display) << c.display << " -> " << file;
    }
    for (const std::string_view text : {std::string_view("=A1+B1*2"), std::string_view("=SUM(A1,B1)"),
                                        std::string_view("=\"VERDADEIRO\"")}) {
        const EditedText out = formula_to_en(text, true);
        EXPECT_FALSE(out.changed()) << text;
        EXPECT_EQ(out.view().data(), text.data()) << text;
    }
    for (const std::string_view text : {std::string_view("=A1+B1*2"), std::string_view("=SOMA(A1;B1)"),
                                        std::string_view("=ABS(-1)")}) {
        const EditedText out = formula_to_pt_br(text);
        EXPECT_FALSE(out.changed()) << text;
        EXPECT_EQ(out.view().data(), text.data()) << text;
    }
}

}  // namespace
}  // namespace ondrel::sheets::formula
