#include "sheets/formula/names.hpp"

#include "sheets/detail/unicode.hpp"

namespace ondrel::sheets::formula {
namespace {

constexpr NamePair kFunctionAliases[] = {
    {"SOMA", "SUM"},
    {"ARRED", "ROUND"},
    {"RAIZ", "SQRT"},
    {"POTENCIA", "POWER"},
    {"SINAL", "SIGN"},
    {"MEDIA", "AVERAGE"},
    {"MAXIMO", "MAX"},
    {"MINIMO", "MIN"},
    {"MED", "MEDIAN"},
    {"DESVPAD", "STDEV"},
    {"VAR.A", "VAR"},
    {"CONT.NUM", "COUNT"},
    {"CONT.VALORES", "COUNTA"},
    {"MAIOR", "LARGE"},
    {"MENOR", "SMALL"},
    {"ORDEM", "RANK"},
    {"PERCENTIL", "PERCENTILE"},
    {"QUARTIL", "QUARTILE"},
    {"MODO", "MODE"},
    {"MODO.UNICO", "MODE"},
    {"CORREL", "CORREL"},
    {"COVAR", "COVAR"},
    {"VARP", "VAR.P"},
    {"DESVPADP", "STDEV.P"},
    {"SOMARPRODUTO", "SUMPRODUCT"},
    {"ARREDONDAR.PARA.CIMA", "ROUNDUP"},
    {"ARREDONDAR.PARA.BAIXO", "ROUNDDOWN"},
    {"TRUNCAR", "TRUNC"},
    {"TETO", "CEILING"},
    {"ARREDMULTB", "FLOOR"},
    {"MULT", "PRODUCT"},
    {"ALEATORIO", "RAND"},
    {"ALEATORIOENTRE", "RANDBETWEEN"},
    {"SEN", "SIN"},
    {"TEXTO", "TEXT"},
    {"MOEDA", "DOLLAR"},
    {"DEF.NUM.DEC", "FIXED"},
    {"CARACT", "CHAR"},
    {"CODIGO", "CODE"},
    {"TIRAR", "CLEAN"},
    {"SE", "IF"},
    {"SEERRO", "IFERROR"},
    {"SENAO.DISP", "IFNA"},
    {"SES", "IFS"},
    {"E", "AND"},
    {"OU", "OR"},
    {"NAO", "NOT"},
    {"XOU", "XOR"},
    {"PARAMETRO", "SWITCH"},
    {"MUDAR", "SWITCH"},
    {"PROCV", "VLOOKUP"},
    {"PROCH", "HLOOKUP"},
    {"INDICE", "INDEX"},
    {"CORRESP", "MATCH"},
    {"ESCOLHER", "CHOOSE"},
    {"LIN", "ROW"},
    {"COL", "COLUMN"},
    {"LINS", "ROWS"},
    {"COLS", "COLUMNS"},
    {"ENDERECO", "ADDRESS"},
    {"DESLOC", "OFFSET"},
    {"INDIRETO", "INDIRECT"},
    {"MAIUSCULA", "UPPER"},
    {"MINUSCULA", "LOWER"},
    {"ARRUMAR", "TRIM"},
    {"NUM.CARACT", "LEN"},
    {"CONCATENAR", "CONCATENATE"},
    {"ESQUERDA", "LEFT"},
    {"DIREITA", "RIGHT"},
    {"EXT.TEXTO", "MID"},
    {"SUBSTITUIR", "SUBSTITUTE"},
    {"MUDAR.TEXTO", "REPLACE"},
    {"LOCALIZAR", "FIND"},
    {"PROCURAR", "SEARCH"},
    {"PRI.MAIUSCULA", "PROPER"},
    {"REPETIR", "REPT"},
    {"EXATO", "EXACT"},
    {"VALOR", "VALUE"},
    {"VALORNUMERICO", "NUMBERVALUE"},
    {"UNIRTEXTO", "TEXTJOIN"},
    {"HOJE", "TODAY"},
    {"AGORA", "NOW"},
    {"DATA", "DATE"},
    {"ANO", "YEAR"},
    {"MES", "MONTH"},
    {"DIA", "DAY"},
    {"DATAM", "EDATE"},
    {"FIMMES", "EOMONTH"},
    {"DIA.DA.SEMANA", "WEEKDAY"},
    {"NUMSEMANA", "WEEKNUM"},
    {"DATADIF", "DATEDIF"},
    {"DIATRABALHO", "WORKDAY"},
    {"DIATRABALHOTOTAL", "NETWORKDAYS"},
    {"VALOR.DATA", "DATEVALUE"},
    {"VALOR.TEMPO", "TIMEVALUE"},
    {"HORA", "HOUR"},
    {"MINUTO", "MINUTE"},
    {"SEGUNDO", "SECOND"},
    {"TEMPO", "TIME"},
    {"DIAS", "DAYS"},
    {"FRACAOANO", "YEARFRAC"},
    {"SOMASE", "SUMIF"},
    {"SOMASES", "SUMIFS"},
    {"CONT.SE", "COUNTIF"},
    {"CONT.SES", "COUNTIFS"},
    {"MEDIASE", "AVERAGEIF"},
    {"MEDIASES", "AVERAGEIFS"},
    {"MAXIMOSES", "MAXIFS"},
    {"MINIMOSES", "MINIFS"},
    {"ECEL.VAZIA", "ISBLANK"},
    {"EERROS", "ISERROR"},
    {"EERRO", "ISERR"},
    {"E.NAO.DISP", "ISNA"},
    {"ENUM", "ISNUMBER"},
    {"ETEXTO", "ISTEXT"},
    {"ELOGICO", "ISLOGICAL"},
    {"EREF", "ISREF"},
    {"ND", "NA"},
    {"TIPO.ERRO", "ERROR.TYPE"},
    {"PGTO", "PMT"},
    {"VP", "PV"},
    {"VF", "FV"},
    {"TAXA", "RATE"},
    {"VPL", "NPV"},
    {"TIR", "IRR"},
    {"IPGTO", "IPMT"},
    {"PPGTO", "PPMT"},
    {"PGTOCAPACUM", "CUMPRINC"},
    {"PGTOJURACUM", "CUMIPMT"},
    {"EFETIVA", "EFFECT"},
    {"XTIR", "XIRR"},
    {"XVPL", "XNPV"},
    {"MTIR", "MIRR"},
    {"UNICO", "UNIQUE"},
    {"CLASSIFICAR", "SORT"},
    {"CLASSIFICARPOR", "SORTBY"},
    {"FILTRO", "FILTER"},
    {"SEQUENCIA", "SEQUENCE"},
    {"CONSULTA", "SQLQUERY"},
    {"EPAR", "ISEVEN"},
    {"EIMPAR", "ISODD"},
    {"TIPO", "TYPE"},
    {"CEL", "CELL"},
    {"DECABIN", "DEC2BIN"},
    {"BINADEC", "BIN2DEC"},
    {"DECAHEX", "DEC2HEX"},
    {"HEXADEC", "HEX2DEC"},
    {"DECAOCT", "DEC2OCT"},
    {"OCTADEC", "OCT2DEC"},
    {"CONVERTER", "CONVERT"},
    {"ARRED.MULTIPLO", "MROUND"},
    {"TETO.MAT", "CEILING.MATH"},
    {"ARREDMULTB.MAT", "FLOOR.MATH"},
    {"PAR", "EVEN"},
    {"IMPAR", "ODD"},
    {"SOMAQUAD", "SUMSQ"},
    {"MDC", "GCD"},
    {"MMC", "LCM"},
    {"RADIANOS", "RADIANS"},
    {"GRAUS", "DEGREES"},
    {"ASEN", "ASIN"},
    {"BDSOMA", "DSUM"},
    {"BDMEDIA", "DAVERAGE"},
    {"BDCONTAR", "DCOUNT"},
    {"BDCONTARA", "DCOUNTA"},
    {"BDMAX", "DMAX"},
    {"BDMIN", "DMIN"},
    {"BDEXTRAIR", "DGET"},
    {"BDMULTIPL", "DPRODUCT"},
    {"BDEST", "DSTDEV"},
    {"BDVAREST", "DVAR"},
    {"CONTAR.VAZIO", "COUNTBLANK"},
    {"CONT.VAZIO", "COUNTBLANK"},
    {"MEDIAA", "AVERAGEA"},
    {"MAXIMOA", "MAXA"},
    {"MINIMOA", "MINA"},
    {"QUOCIENTE", "QUOTIENT"},
    {"FATORIAL", "FACT"},
    {"SOMAX2DY2", "SUMX2MY2"},
    {"SOMAX2SY2", "SUMX2PY2"},
    {"SOMAXMY2", "SUMXMY2"},
    {"AGREGAR", "AGGREGATE"},
    {"SENH", "SINH"},
    {"TRANSPOR", "TRANSPOSE"},
    {"MATRIZ.MULT", "MMULT"},
    {"MATRIZ.INVERSO", "MINVERSE"},
    {"MATRIZ.DETERM", "MDETERM"},
    {"PROC", "LOOKUP"},
    {"HIPERLINK", "HYPERLINK"},
    {"FORMULATEXTO", "FORMULATEXT"},
    {"DIATRABALHOTOTAL.INTL", "NETWORKDAYS.INTL"},
    {"DIATRABALHO.INTL", "WORKDAY.INTL"},
    {"NUMSEMANAISO", "ISOWEEKNUM"},
    {"DIAS360", "DAYS360"},
    {"ORDEM.MED", "RANK.AVG"},
    {"PERCENTIL.EXC", "PERCENTILE.EXC"},
    {"QUARTIL.EXC", "QUARTILE.EXC"},
    {"ORDEM.PORCENTUAL", "PERCENTRANK"},
    {"ORDEM.PORCENTUAL.INC", "PERCENTRANK.INC"},
    {"FREQUENCIA", "FREQUENCY"},
    {"DESV.MEDIO", "AVEDEV"},
    {"DESVQ", "DEVSQ"},
    {"MEDIA.GEOMETRICA", "GEOMEAN"},
    {"MEDIA.HARMONICA", "HARMEAN"},
    {"MEDIA.INTERNA", "TRIMMEAN"},
    {"DESVPADA", "STDEVA"},
    {"COVARIACAO.S", "COVARIANCE.S"},
    {"COVARIACAO.P", "COVARIANCE.P"},
    {"INCLINACAO", "SLOPE"},
    {"INTERCEPCAO", "INTERCEPT"},
    {"RQUAD", "RSQ"},
    {"EPADYX", "STEYX"},
    {"PREVISAO", "FORECAST"},
    {"PREVISAO.LINEAR", "FORECAST.LINEAR"},
    {"TENDENCIA", "TREND"},
    {"PROJ.LIN", "LINEST"},
    {"DPD", "SLN"},
    {"SDA", "SYD"},
    {"BD", "DB"},
    {"BDD", "DDB"},
};

constexpr NamePair kAccentedAliases[] = {
    {"AVERAGE", "MÉDIA"},
    {"AVERAGEIF", "MÉDIASE"},
    {"AVERAGEIFS", "MÉDIASES"},
    {"MAX", "MÁXIMO"},
    {"MIN", "MÍNIMO"},
    {"POWER", "POTÊNCIA"},
    {"COUNT", "CONT.NÚM"},
    {"IFNA", "SENÃO.DISP"},
    {"INDEX", "ÍNDICE"},
    {"NOT", "NÃO"},
    {"MONTH", "MÊS"},
    {"UNIQUE", "ÚNICO"},
    {"SEQUENCE", "SEQUÊNCIA"},
    {"UPPER", "MAIÚSCULA"},
    {"LOWER", "MINÚSCULA"},
    {"LEN", "NÚM.CARACT"},
    {"PROPER", "PRI.MAIÚSCULA"},
    {"RAND", "ALEATÓRIO"},
    {"RANDBETWEEN", "ALEATÓRIOENTRE"},
    {"ADDRESS", "ENDEREÇO"},
    {"CODE", "CÓDIGO"},
    {"SWITCH", "PARÂMETRO"},
    {"AVERAGEA", "MÉDIAA"},
    {"MAXA", "MÁXIMOA"},
    {"MINA", "MÍNIMOA"},
    {"FORMULATEXT", "FÓRMULATEXTO"},
    {"ISOWEEKNUM", "NÚMSEMANAISO"},
    {"RANK.AVG", "ORDEM.MÉD"},
    {"FREQUENCY", "FREQUÊNCIA"},
    {"AVEDEV", "DESV.MÉDIO"},
    {"GEOMEAN", "MÉDIA.GEOMÉTRICA"},
    {"HARMEAN", "MÉDIA.HARMÔNICA"},
    {"TRIMMEAN", "MÉDIA.INTERNA"},
    {"COVARIANCE.S", "COVARIAÇÃO.S"},
    {"COVARIANCE.P", "COVARIAÇÃO.P"},
    {"SLOPE", "INCLINAÇÃO"},
    {"INTERCEPT", "INTERCEPÇÃO"},
    {"FORECAST", "PREVISÃO"},
    {"FORECAST.LINEAR", "PREVISÃO.LINEAR"},
    {"TREND", "TENDÊNCIA"},
};

constexpr NamePair kLiteralAliases[] = {
    {"VERDADEIRO", "TRUE"}, {"FALSO", "FALSE"}, {"#NOME?", "#NAME?"}, {"#VALOR!", "#VALUE!"},
    {"#N/D", "#N/A"},       {"#NÚM!", "#NUM!"}, {"#NULO!", "#NULL!"},
};

constexpr NamePair kTableItemAliases[] = {
    {"#Headers", "#Cabeçalhos"}, {"#Data", "#Dados"}, {"#All", "#Tudo"}, {"#Totals", "#Totais"},
    {"#This Row", "#Esta Linha"},
};

using NameMap = std::unordered_map<std::string_view, std::string_view>;

const NameMap& pt_to_en_names() {
    static const NameMap map = [] {
        NameMap m;
        m.reserve(std::size(kFunctionAliases));
        for (const auto& [pt, en] : kFunctionAliases) m.insert_or_assign(pt, en);
        return m;
    }();
    return map;
}

// The Latin-1 letters folded, as (two-byte UTF-8 second byte after 0xC3, base letter).
char folded_latin1(unsigned char second) {
    switch (second) {
        case 0x80: case 0x81: case 0x82: case 0x83: case 0x84: return 'A';
        case 0x87: return 'C';
        case 0x88: case 0x89: case 0x8A: case 0x8B: return 'E';
        case 0x8C: case 0x8D: case 0x8E: case 0x8F: return 'I';
        case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: return 'O';
        case 0x99: case 0x9A: case 0x9B: case 0x9C: return 'U';
        case 0xA0: case 0xA1: case 0xA2: case 0xA3: case 0xA4: return 'a';
        case 0xA7: return 'c';
        case 0xA8: case 0xA9: case 0xAA: case 0xAB: return 'e';
        case 0xAC: case 0xAD: case 0xAE: case 0xAF: return 'i';
        case 0xB2: case 0xB3: case 0xB4: case 0xB5: case 0xB6: return 'o';
        case 0xB9: case 0xBA: case 0xBB: case 0xBC: return 'u';
        default: return 0;
    }
}

}  // namespace

std::span<const NamePair> function_alias_table() { return kFunctionAliases; }
std::span<const NamePair> accented_alias_table() { return kAccentedAliases; }
std::span<const NamePair> literal_alias_table() { return kLiteralAliases; }
std::span<const NamePair> table_item_alias_table() { return kTableItemAliases; }

std::string fold_accents(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b == 0xC3 && i + 1 < name.size()) {
            if (const char base = folded_latin1(static_cast<unsigned char>(name[i + 1]))) {
                out.push_back(base);
                ++i;
                continue;
            }
        }
        out.push_back(name[i]);
    }
    return out;
}

std::optional<std::string_view> pt_function_to_en_view(std::string_view name) {
    const NameMap& map = pt_to_en_names();
    if (const auto it = map.find(name); it != map.end()) return it->second;
    if (detail::is_ascii(name)) return name;
    return std::nullopt;
}

std::string pt_function_to_en(std::string_view name) {
    if (const auto view = pt_function_to_en_view(name)) return std::string(*view);
    std::string folded = fold_accents(name);
    const NameMap& map = pt_to_en_names();
    if (const auto it = map.find(folded); it != map.end()) return std::string(it->second);
    return folded;
}

const std::unordered_map<std::string_view, std::string_view>& en_to_pt_function_names() {
    static const NameMap map = [] {
        NameMap m;
        m.reserve(std::size(kFunctionAliases));
        for (const auto& [pt, en] : kFunctionAliases) m.try_emplace(en, pt);
        for (const auto& [en, pt] : kAccentedAliases) m.insert_or_assign(en, pt);
        return m;
    }();
    return map;
}

std::optional<std::string_view> en_to_pt_name(std::string_view english) {
    const NameMap& map = en_to_pt_function_names();
    if (const auto it = map.find(english); it != map.end()) return it->second;
    return std::nullopt;
}

std::string_view file_prefix_of(std::string_view english) {
    static constexpr std::string_view kWorksheet[] = {"FILTER", "SORT"};
    static constexpr std::string_view kNewer[] = {
        "AGGREGATE",      "BITAND",       "BITLSHIFT",       "BITOR",          "BITRSHIFT",       "BITXOR",
        "CEILING.MATH",   "CONCAT",       "COVARIANCE.P",    "COVARIANCE.S",   "DAYS",            "FLOOR.MATH",
        "FORECAST.LINEAR", "FORMULATEXT", "IFNA",            "IFS",            "ISFORMULA",       "ISOWEEKNUM",
        "LAMBDA",         "LET",          "MAXIFS",          "MINIFS",         "MODE.SNGL",       "NETWORKDAYS.INTL",
        "NUMBERVALUE",    "PERCENTILE.EXC", "PERCENTILE.INC", "PERCENTRANK.INC", "QUARTILE.EXC",   "QUARTILE.INC",
        "RANK.AVG",       "RANK.EQ",      "SEQUENCE",        "SHEET",          "SHEETS",          "SORTBY",
        "STDEV.P",        "STDEV.S",      "SWITCH",          "TEXTJOIN",       "UNIQUE",          "VAR.P",
        "VAR.S",          "WORKDAY.INTL", "XLOOKUP",         "XMATCH",         "XOR",
    };
    for (const std::string_view name : kWorksheet) {
        if (name == english) return "_xlfn._xlws.";
    }
    for (const std::string_view name : kNewer) {
        if (name == english) return "_xlfn.";
    }
    return {};
}

}  // namespace ondrel::sheets::formula
