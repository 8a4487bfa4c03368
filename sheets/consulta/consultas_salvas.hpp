#pragma once
// How a workbook's saved queries, their outside sources and the database a query is bound to
// travel as JSON and MessagePack: the field names are the keys, an absent optional and an empty
// source list are left out, and `aceitar_certificado` is written only when true.
#include "serde/fwd.hpp"
#include "sheets/model/data_source.hpp"

namespace ondrel::sheets {

const serde::Codec& serde_codec(const TipoDaFonte*);
const serde::Codec& serde_codec(const FonteDaConsulta*);
const serde::Codec& serde_codec(const OrigemDeBanco*);
const serde::Codec& serde_codec(const ConsultaSalva*);

}  // namespace ondrel::sheets
