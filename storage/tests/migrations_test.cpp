#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "storage/migrations.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::storage {
namespace {

using testing::columns_of;
using testing::count_rows;
using testing::recorded_versions;
using testing::schema_objects;

sqlite::Connection fresh() {
    auto db = sqlite::Connection::open_in_memory();
    EXPECT_TRUE(db.has_value());
    EXPECT_TRUE(db->execute_batch("PRAGMA foreign_keys = ON"));
    return std::move(*db);
}

sqlite::Connection migrated_to(std::int64_t version) {
    sqlite::Connection db = fresh();
    auto applied = run_migrations(db, migration_set(), version);
    EXPECT_TRUE(applied.has_value()) << applied.error().message();
    return db;
}

TEST(MigrationSet, HoldsVersionsOneToThirtyThreeInOrderWithDistinctChecksums) {
    auto set = migration_set();
    ASSERT_EQ(set.size(), 33u);
    std::set<std::string_view> checksums;
    for (std::size_t i = 0; i < set.size(); ++i) {
        EXPECT_EQ(set[i].version, static_cast<std::int64_t>(i + 1));
        EXPECT_TRUE(set[i].name.starts_with("V" + std::to_string(i + 1) + "__")) << set[i].name;
        EXPECT_EQ(set[i].checksum.size(), 64u);
        EXPECT_EQ(set[i].sql.find('\r'), std::string_view::npos);
        checksums.insert(set[i].checksum);
    }
    EXPECT_EQ(checksums.size(), set.size());
    EXPECT_EQ(set.front().name, "V1__init");
    EXPECT_EQ(set.back().name, "V33__email_fts_by_rowid");
}

TEST(Migrations, NewDatabaseGetsEveryMigrationAndExactlyTheFinalSchema) {
    sqlite::Connection db = fresh();
    auto applied = run_migrations(db);
    ASSERT_TRUE(applied.has_value()) << applied.error().message();
    std::vector<std::int64_t> all(33);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(*applied, all);
    EXPECT_EQ(recorded_versions(db), all);

    const std::set<std::pair<std::string, std::string>> expected = {
        {"table", "app_config"}, {"table", "documentos_recentes"}, {"table", "contas_email"},
        {"table", "pastas"}, {"table", "mensagens"}, {"table", "anexos"}, {"table", "search_mensagens"},
        {"table", "revisoes"}, {"table", "preserved_documents"}, {"table", "email_messages"},
        {"table", "imap_sync_state"}, {"table", "email_message_bodies"}, {"table", "email_messages_fts"},
        {"table", "app_settings"}, {"table", "email_message_parts"}, {"table", "user_dictionary"},
        {"table", "email_message_attachments_text"}, {"table", "contacts"}, {"table", "email_rules"},
        {"table", "tasks"}, {"table", "calendar_event_etags"}, {"table", "tls_pins"},
        {"table", "category_definitions"}, {"table", "scheduled_emails"}, {"table", "email_templates"},
        {"table", "quick_parts"}, {"table", "contact_groups"}, {"table", "mail_drafts"},
        {"table", "versoes_de_documento"}, {"table", std::string(kMigrationHistoryTable)},
        {"index", "idx_documentos_recentes_ultimo_acesso"}, {"index", "idx_contas_email_ativas"},
        {"index", "idx_pastas_conta"}, {"index", "idx_mensagens_listagem"}, {"index", "idx_mensagens_message_id"},
        {"index", "idx_mensagens_deletadas"}, {"index", "idx_anexos_mensagem"}, {"index", "idx_revisoes_documento"},
        {"index", "idx_preserved_documents_updated_at"}, {"index", "idx_email_messages_account_folder"},
        {"index", "idx_email_message_bodies_account_folder"}, {"index", "idx_parts_by_msg"},
        {"index", "idx_user_dict_language"}, {"index", "idx_email_message_attachments_text_account_folder"},
        {"index", "idx_documentos_recentes_pinned_ultimo_acesso"}, {"index", "idx_contacts_account"},
        {"index", "idx_contacts_account_updated"}, {"index", "idx_email_rules_account"},
        {"index", "idx_tasks_completed_due"}, {"index", "idx_calendar_event_etags_account"},
        {"index", "idx_tls_pins_host_port"}, {"index", "idx_email_messages_mdn_pending"},
        {"index", "idx_scheduled_emails_status_when"}, {"index", "idx_email_templates_account"},
        {"index", "idx_contact_groups_account"}, {"index", "idx_email_messages_inbox"},
        {"index", "idx_mail_drafts_account"}, {"index", "idx_versoes_de_documento_documento"},
        {"index", "idx_email_messages_account_folder_uid"},
        {"trigger", "mensagens_after_insert"}, {"trigger", "mensagens_after_delete"},
        {"trigger", "mensagens_after_update"}, {"trigger", "email_messages_ai_v33"},
        {"trigger", "email_messages_ad_v33"}, {"trigger", "email_messages_au_v33"},
        {"trigger", "email_bodies_ai_v33"}, {"trigger", "email_bodies_au_v33"}, {"trigger", "email_bodies_ad_v33"},
        {"trigger", "email_attachments_text_ai_v33"}, {"trigger", "email_attachments_text_au_v33"},
        {"trigger", "email_attachments_text_ad_v33"},
    };
    EXPECT_EQ(schema_objects(db), expected);
}

// The columns of every table in their physical order: ALTER TABLE ADD COLUMN appends, so this also
// shows that each later migration added its columns to the right table.
TEST(Migrations, TablesHaveTheirColumnsInOrder) {
    sqlite::Connection db = migrated_to(33);
    const std::map<std::string, std::string> expected = {
        {"app_config", "chave,valor,criado_em,atualizado_em"},
        {"documentos_recentes", "documento_id,caminho,tipo,ultimo_acesso,criado_em,pinned"},
        {"contas_email",
         "conta_id,email,imap_host,imap_porta,smtp_host,smtp_porta,tls_imap,tls_smtp,criado_em,deletado_em"},
        {"pastas", "pasta_id,conta_id,nome,caminho_imap,tipo,pai_pasta_id,ordem,criado_em"},
        {"mensagens",
         "mensagem_id,conta_id,pasta_id,uid_imap,message_id_header,from_addr,from_name,to_addrs,cc_addrs,bcc_addrs,"
         "subject,date_utc,flag_seen,flag_answered,flag_flagged,flag_draft,raw_blob,body_text_extracted,parsed_at,"
         "deletado_em"},
        {"anexos", "anexo_id,mensagem_id,nome,mime,tamanho_bytes,blob_inline,blob_path,criado_em"},
        {"revisoes",
         "revisao_id,documento_id,tipo,autor,timestamp_utc,posicao_inicio,posicao_fim,texto,criado_em"},
        {"preserved_documents", "path,sha256,entries_json,updated_at"},
        {"email_messages",
         "account_email,folder,uid,uidvalidity,subject,from_addr,to_addrs,date_iso,flags,snippet,has_attachments,"
         "fetched_at,read,categories_json,read_receipt_requested,read_receipt_to,read_receipt_status,cc_addrs,"
         "bcc_addrs,message_id,in_reply_to,msg_references"},
        {"imap_sync_state", "account_email,folder,uidvalidity,last_seen_uid,last_sync_at"},
        {"email_message_bodies", "account_email,folder,uid,uidvalidity,body_text,fetched_at,body_html"},
        {"email_messages_fts",
         "account_email,folder,uid,uidvalidity,subject,from_addr,to_addrs,snippet,body_text,attachments_text"},
        {"app_settings", "key,value,updated_at"},
        {"email_message_parts",
         "account_email,folder,uidvalidity,uid,content_id,mime_type,body_bytes,cached_at"},
        {"user_dictionary", "palavra,language,added_at"},
        {"email_message_attachments_text",
         "account_email,folder,uid,uidvalidity,attachments_text,updated_at"},
        {"contacts",
         "id,account_email,uid,full_name,emails_json,phones_json,organization,addresses_json,raw_vcard,ctag,"
         "created_at,updated_at,deleted_at,photo_mime,photo_base64,categories_json"},
        {"email_rules", "id,account_email,name,condition_json,action_json,enabled,created_at,updated_at"},
        {"tasks",
         "id,title,due_date,completed,notes,created_at,updated_at,start_date,status,percent_complete,reminder_at"},
        {"calendar_event_etags", "uid,account_url,etag,updated_at"},
        {"tls_pins", "id,host,port,protocol,fingerprint_sha256,subject,issuer,self_signed,pinned_at"},
        {"category_definitions", "id,name,color_hex,created_at_utc"},
        {"scheduled_emails",
         "id,account_email,to_json,cc_json,bcc_json,subject,body_text,body_html,attachments_json,send_at,"
         "created_at,status,last_error,last_attempt_at,sent_at"},
        {"email_templates", "id,account_email,name,subject,body_html,body_plain,updated_at"},
        {"quick_parts", "id,name,snippet_text,updated_at"},
        {"contact_groups", "id,account_email,name,members_json,uid,created_at,updated_at,deleted_at"},
        {"mail_drafts",
         "id,account_email,to_addrs,cc_addrs,bcc_addrs,subject,body_text,body_html,attachments_json,updated_at,"
         "created_at"},
        {"versoes_de_documento",
         "id,id_documento,caminho_original,nome_do_arquivo,criado_em,bytes,sha256,motivo"},
        {std::string(kMigrationHistoryTable), "version,name,applied_on,checksum"},
    };
    for (const auto& [table, columns] : expected) EXPECT_EQ(columns_of(db, table), columns) << table;
}

TEST(Migrations, DatabaseAtThirtyGetsOnlyTheLaterOnesAndKeepsItsDrafts) {
    sqlite::Connection db = migrated_to(30);
    ASSERT_TRUE(db.execute("INSERT INTO outlook_drafts (account_email, subject, updated_at, created_at) "
                           "VALUES (?1, ?2, ?3, ?3)",
                           "a@x", "rascunho", "2026-01-01T00:00:00Z"));
    auto applied = run_migrations(db);
    ASSERT_TRUE(applied.has_value()) << applied.error().message();
    EXPECT_EQ(*applied, (std::vector<std::int64_t>{31, 32, 33}));
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM mail_drafts WHERE subject = 'rascunho'"), 1);
    const auto objects = schema_objects(db);
    EXPECT_FALSE(objects.contains({"table", "outlook_drafts"}));
    EXPECT_FALSE(objects.contains({"index", "idx_outlook_drafts_account"}));
    EXPECT_TRUE(objects.contains({"index", "idx_mail_drafts_account"}));

    auto again = run_migrations(db);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->empty()) << "an up-to-date database applies nothing";
}

// Rows stored under older versions survive the rebuilds of later ones: the full-text index is
// refilled from the cache, and the parts table keeps its rows when its collation changes.
TEST(Migrations, RebuildsCarryRowsForward) {
    sqlite::Connection db = migrated_to(11);
    ASSERT_TRUE(db.execute_batch(
        "INSERT INTO email_messages (account_email, folder, uid, uidvalidity, subject, fetched_at) "
        "VALUES ('a@x', 'INBOX', 7, 1, 'Relatório mensal', 't');"
        "INSERT INTO email_message_bodies (account_email, folder, uid, uidvalidity, body_text, fetched_at) "
        "VALUES ('a@x', 'INBOX', 7, 1, 'orçamento anexo', 't');"
        "INSERT INTO email_message_parts VALUES ('a@x', 'INBOX', 1, 7, 'logo@x', 'image/png', x'89', 0);"));
    ASSERT_TRUE(run_migrations(db).has_value());
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM email_messages_fts WHERE email_messages_fts MATCH 'relatorio'"), 1);
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM email_messages_fts WHERE email_messages_fts MATCH 'orcamento'"), 1);
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM email_message_parts WHERE content_id = 'LOGO@X'"), 1);
    EXPECT_EQ(count_rows(db, "SELECT read FROM email_messages"), 0);
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM email_messages WHERE categories_json = '[]' "
                             "AND read_receipt_status = 'none' AND message_id IS NULL"),
              1);
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM pragma_foreign_key_check"), 0);
}

// Every (folder, uid, uidvalidity) the full-text index matches for `query`, in one text.
std::string index_hits(sqlite::Connection& db, const std::string& query) {
    auto stmt = db.prepare(
        "SELECT group_concat(folder || '/' || uid || '/' || uidvalidity, ' ') FROM "
        "(SELECT folder, uid, uidvalidity FROM email_messages_fts WHERE email_messages_fts MATCH ?1 "
        "ORDER BY folder, uid, uidvalidity)");
    EXPECT_TRUE(stmt.has_value());
    EXPECT_TRUE(stmt->bind_all(query));
    EXPECT_TRUE(*stmt->step());
    auto text = stmt->optional_text(0);
    return text && *text ? **text : std::string();
}

// The index rebuilt under rowid keys answers as the old one did, and every later change of a
// message, its body or its attachment text reaches it.
TEST(Migrations, IndexKeyedByMessageRowAnswersAsBeforeAndFollowsChanges) {
    sqlite::Connection db = migrated_to(32);
    ASSERT_TRUE(db.execute_batch(
        "INSERT INTO email_messages (account_email, folder, uid, uidvalidity, subject, from_addr, snippet, fetched_at) "
        "VALUES ('a@x', 'INBOX', 7, 1, 'Relatório mensal', 'ana@x', 'prévia curta', 't'),"
        "       ('a@x', 'INBOX', 7, 2, 'Relatório anual', 'bia@x', NULL, 't'),"
        "       ('a@x', 'Arquivo', 3, 1, 'Férias', 'ana@x', NULL, 't'),"
        "       ('b@x', 'INBOX', 1, 1, 'Outro relatório', 'caio@x', NULL, 't');"
        "INSERT INTO email_message_bodies (account_email, folder, uid, uidvalidity, body_text, fetched_at) "
        "VALUES ('a@x', 'INBOX', 7, 1, 'orçamento anexo', 't'), ('a@x', 'Arquivo', 3, 1, 'praia e orçamento', 't');"
        "INSERT INTO email_message_attachments_text (account_email, folder, uid, uidvalidity, attachments_text, "
        "updated_at) VALUES ('a@x', 'Arquivo', 3, 1, 'planilha trimestral', 't');"));
    const std::vector<std::string> queries = {"relatorio", "orcamento", "trimestral", "ana", "previa", "ferias"};
    std::vector<std::string> before;
    for (const auto& q : queries) before.push_back(index_hits(db, q));
    ASSERT_EQ(before[0], "INBOX/1/1 INBOX/7/1 INBOX/7/2");

    ASSERT_TRUE(run_migrations(db).has_value());
    for (std::size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(index_hits(db, queries[i]), before[i]) << queries[i];
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM email_messages_fts f JOIN email_messages m ON m.rowid = f.rowid "
                             "AND m.uid = f.uid AND m.folder = f.folder"),
              4);

    struct Change {
        const char* what;
        const char* sql;
        const char* query;
        const char* hits;
    } changes[] = {
        {"subject changed", "UPDATE email_messages SET subject = 'Balanço' WHERE folder = 'Arquivo'", "balanco",
         "Arquivo/3/1"},
        {"old subject gone", "", "ferias", ""},
        {"flags changed, body still found", "UPDATE email_messages SET flags = '[\"\\\\Seen\"]', read = 1",
         "praia", "Arquivo/3/1"},
        {"body replaced", "UPDATE email_message_bodies SET body_text = 'montanha' WHERE folder = 'Arquivo'",
         "orcamento", "INBOX/7/1"},
        {"body added", "INSERT INTO email_message_bodies (account_email, folder, uid, uidvalidity, body_text, "
                       "fetched_at) VALUES ('a@x', 'INBOX', 7, 2, 'orçamento novo', 't')",
         "orcamento", "INBOX/7/1 INBOX/7/2"},
        {"body removed", "DELETE FROM email_message_bodies WHERE uidvalidity = 1 AND folder = 'INBOX'", "orcamento",
         "INBOX/7/2"},
        {"attachment text replaced",
         "UPDATE email_message_attachments_text SET attachments_text = 'contrato' WHERE folder = 'Arquivo'",
         "contrato", "Arquivo/3/1"},
        {"message removed with its body", "DELETE FROM email_messages WHERE folder = 'Arquivo'", "montanha", ""},
        {"a row inserted after the rebuild keeps its own key",
         "INSERT INTO email_messages (account_email, folder, uid, uidvalidity, subject, fetched_at) "
         "VALUES ('a@x', 'Arquivo', 9, 1, 'Novo relatório', 't')",
         "relatorio", "Arquivo/9/1 INBOX/1/1 INBOX/7/1 INBOX/7/2"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        if (*c.sql) {
            ASSERT_TRUE(db.execute_batch(c.sql));
        }
        EXPECT_EQ(index_hits(db, c.query), c.hits);
    }
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM email_messages_fts"),
              count_rows(db, "SELECT count(*) FROM email_messages"));
}

TEST(Migrations, RemovingARecentDocumentRemovesItsRevisions) {
    sqlite::Connection db = migrated_to(33);
    ASSERT_TRUE(db.execute_batch(
        "INSERT INTO documentos_recentes (caminho, tipo) VALUES ('/d/a.docx', 'docx');"
        "INSERT INTO revisoes (documento_id, tipo, autor, texto) VALUES (1, 'insert', 'Ana', 'x'), (1, 'delete', 'Ana', 'y');"
        "DELETE FROM documentos_recentes WHERE caminho = '/d/a.docx';"));
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM revisoes"), 0);
}

// A history that differs from the program's set is refused before anything is applied.
TEST(Migrations, RefusesADivergentHistoryBeforeApplyingAnything) {
    struct Case {
        const char* what;
        const char* tamper;
        const char* message_part;
    } cases[] = {
        {"checksum", "UPDATE historico_de_migrations SET checksum = 'x' || substr(checksum, 2) WHERE version = 3",
         "V3__word_revisoes aplicada no banco difere"},
        {"name", "UPDATE historico_de_migrations SET name = 'V5__outro' WHERE version = 5", "se chama V5__outro"},
        {"newer version",
         "INSERT INTO historico_de_migrations VALUES (34, 'V34__futuro', '2030-01-01T00:00:00Z', 'abc')",
         "a migration 34 (V34__futuro) aplicada no banco não existe neste programa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sqlite::Connection db = migrated_to(30);
        ASSERT_TRUE(db.execute_batch(c.tamper));
        auto result = run_migrations(db);
        ASSERT_FALSE(result.has_value());
        EXPECT_NE(result.error().message().find(c.message_part), std::string::npos) << result.error().message();
        EXPECT_FALSE(schema_objects(db).contains({"table", "mail_drafts"})) << "V31 must not have run";
    }
}

// A script edited after release (here: one byte of a comment) no longer matches its record.
TEST(Migrations, RefusesAScriptChangedAfterItWasApplied) {
    sqlite::Connection db = migrated_to(33);
    std::vector<Migration> edited(migration_set().begin(), migration_set().end());
    const std::string sql = std::string(edited[0].sql) + " ";
    edited[0].sql = sql;
    edited[0].checksum = "0000000000000000000000000000000000000000000000000000000000000000";
    auto result = run_migrations(db, edited);
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().message().find("V1__init"), std::string::npos);
}

TEST(Migrations, AFailingScriptRollsBackAloneAndIsRetriedNextTime) {
    sqlite::Connection db = fresh();
    const std::string broken_sql = "CREATE TABLE ok_parte (x INTEGER); CREATE TABLE quebrada (;";
    const std::string fixed_sql = "CREATE TABLE ok_parte (x INTEGER); CREATE TABLE quebrada (x INTEGER);";
    std::vector<Migration> set = {
        {1, "V1__primeira", "CREATE TABLE primeira (x INTEGER);", "c1"},
        {2, "V2__segunda", broken_sql, "c2"},
        {3, "V3__terceira", "CREATE TABLE terceira (x INTEGER);", "c3"},
    };
    auto result = run_migrations(db, set);
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().message().find("erro ao aplicar a migration V2__segunda: "), std::string::npos)
        << result.error().message();
    EXPECT_EQ(recorded_versions(db), (std::vector<std::int64_t>{1}));
    EXPECT_FALSE(schema_objects(db).contains({"table", "ok_parte"})) << "the failed script left nothing behind";
    EXPECT_FALSE(db.in_transaction());

    set[1].sql = fixed_sql;
    auto retried = run_migrations(db, set);
    ASSERT_TRUE(retried.has_value()) << retried.error().message();
    EXPECT_EQ(*retried, (std::vector<std::int64_t>{2, 3}));
}

}  // namespace
}  // namespace ondrel::storage
