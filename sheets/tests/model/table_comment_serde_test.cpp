// Notes, threaded comments and persons in JSON: golden texts written from the key tables, then
// the edge cases of the three records as one table.
#include "sheets/model/table_comment.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

using Notes = std::vector<CellComment>;
using Threads = std::vector<ThreadedComment>;
using Persons = std::vector<Person>;

INSTANTIATE_TEST_SUITE_P(
    Comments, Goldens,
    testing::Values(
        golden_json<CellComment>("CellComment, defaults", [] { return CellComment{}; },
                                 R"({"row":0,"col":0,"text":"","author":""})"),
        golden_json<CellComment>(
            "CellComment, every field; the formatted markup stays behind",
            [] { return CellComment{4, 2, "Revisar\nvalor", "Ana", "<r><t>Revisar</t></r>"}; },
            R"({"row":4,"col":2,"text":"Revisar\nvalor","author":"Ana"})"),
        golden_json<ThreadedComment>("ThreadedComment, defaults", [] { return ThreadedComment{}; },
                                     R"({"id":"","row":0,"col":0,"person_id":"","author":"","text":""})"),
        golden_json<ThreadedComment>(
            "ThreadedComment, every field",
            [] {
                return ThreadedComment{"{B1}", 9, 3, "{A1}", "{P1}", "Bruno", "2026-12-17T10:20:30.45", "Feito.",
                                       true, true};
            },
            R"({"id":"{B1}","row":9,"col":3,"parent_id":"{A1}","person_id":"{P1}","author":"Bruno",)"
            R"("date":"2026-12-17T10:20:30.45","text":"Feito.","done":true,"deleted":true})"),
        golden_json<Person>("Person, defaults", [] { return Person{}; }, R"({"id":"","display_name":""})"),
        golden_json<Person>("Person, every field", [] { return Person{"{P1}", "Ana Lima", "ana@x", "AD"}; },
                            R"({"id":"{P1}","display_name":"Ana Lima","user_id":"ana@x","provider_id":"AD"})")));

INSTANTIATE_TEST_SUITE_P(
    CommentJson, Reads,
    testing::Values(
        Case{"no notes", from_tree<Notes>, "[]", "[]"},
        Case{"notes as null", from_tree<Notes>, "null", "invalid type: null, expected a sequence"},
        Case{"note as text", from_tree<Notes>, R"(["x"])", "invalid type: string \"x\", expected struct CellComment"},
        Case{"note of three elements", from_tree<CellComment>, R"([0,0,"t"])", R"({"row":0,"col":0,"text":"t","author":""})"},
        Case{"note without author", from_tree<CellComment>, R"({"text":"t","col":0,"row":0})",
             R"({"row":0,"col":0,"text":"t","author":""})"},
        Case{"note of two elements", from_tree<CellComment>, "[0,0]",
             "invalid length 2, expected struct CellComment with 4 elements"},
        Case{"note of five elements", from_tree<CellComment>, R"([0,0,"t","a",1])",
             "invalid length 5, expected fewer elements in array"},
        Case{"note author null", from_tree<CellComment>, R"({"row":0,"col":0,"text":"t","author":null})",
             "invalid type: null, expected a string"},
        Case{"note text null", from_tree<CellComment>, R"({"row":0,"col":0,"text":null})",
             "invalid type: null, expected a string"},
        Case{"note with text alone", from_tree<CellComment>, R"({"text":"t"})", "missing field `row`"},
        Case{"note row past u32", from_tree<CellComment>, R"({"row":4294967296,"col":0,"text":"t"})",
             "invalid value: integer `4294967296`, expected u32"},
        Case{"message with only its required keys", from_tree<ThreadedComment>,
             R"({"id":"a","row":1,"col":2,"person_id":"p","text":"t"})",
             R"({"id":"a","row":1,"col":2,"person_id":"p","author":"","text":"t"})"},
        Case{"message flags false and nulls left out", from_tree<ThreadedComment>,
             R"({"id":"a","row":1,"col":2,"person_id":"p","text":"t","parent_id":null,"date":null,"done":false,"deleted":false})",
             R"({"id":"a","row":1,"col":2,"person_id":"p","author":"","text":"t"})"},
        Case{"message done null", from_tree<ThreadedComment>,
             R"({"id":"a","row":1,"col":2,"person_id":"p","text":"t","done":null})", "invalid type: null, expected a boolean"},
        Case{"message without person_id", from_tree<ThreadedComment>, R"({"id":"a","row":1,"col":2,"text":"t"})",
             "missing field `person_id`"},
        Case{"message row largest", from_tree<ThreadedComment>,
             R"({"id":"a","row":4294967295,"col":0,"person_id":"p","text":"t"})",
             R"({"id":"a","row":4294967295,"col":0,"person_id":"p","author":"","text":"t"})"},
        Case{"message row 2.0", from_tree<ThreadedComment>, R"({"id":"a","row":2.0,"col":0,"person_id":"p","text":"t"})",
             "invalid type: floating point `2.0`, expected u32"},
        Case{"message row -1", from_tree<ThreadedComment>, R"({"id":"a","row":-1,"col":0,"person_id":"p","text":"t"})",
             "invalid value: integer `-1`, expected u32"},
        Case{"message unknown key skipped", from_tree<ThreadedComment>,
             R"({"id":"a","row":0,"col":0,"person_id":"p","text":"t","mentions":[1]})",
             R"({"id":"a","row":0,"col":0,"person_id":"p","author":"","text":"t"})"},
        Case{"message of eight values", from_tree<ThreadedComment>, R"(["a",0,0,"r","p","","d","t"])",
             R"({"id":"a","row":0,"col":0,"parent_id":"r","person_id":"p","author":"","date":"d","text":"t"})"},
        Case{"message of seven values", from_tree<ThreadedComment>, R"(["a",0,0,null,"p","",null])",
             "invalid length 7, expected struct ThreadedComment with 10 elements"},
        Case{"message of eleven values", from_tree<ThreadedComment>, R"(["a",0,0,null,"p","",null,"t",false,false,1])",
             "invalid length 11, expected fewer elements in array"},
        Case{"message author null in the array form", from_tree<ThreadedComment>, R"(["a",0,0,null,"p",null,null,"t"])",
             "invalid type: null, expected a string"},
        Case{"no persons", from_tree<Persons>, "[]", "[]"},
        Case{"person of two strings", from_tree<Person>, R"(["p","Ana"])", R"({"id":"p","display_name":"Ana"})"},
        Case{"person of one string", from_tree<Person>, R"(["p"])", "invalid length 1, expected struct Person with 4 elements"},
        Case{"person without id and name", from_tree<Person>, "{}", "missing field `id`"},
        Case{"person user_id null", from_tree<Person>, R"({"id":"p","display_name":"A","user_id":null})",
             R"({"id":"p","display_name":"A"})"},
        Case{"person user_id number", from_tree<Person>, R"({"id":"p","display_name":"A","user_id":5})",
             "invalid type: integer `5`, expected a string"}));

}  // namespace
}  // namespace ondrel::sheets::testing_serde
