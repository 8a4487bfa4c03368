#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/secrets/credential_store.hpp"
#include "platform/tests/secret_service_session.hpp"

namespace ondrel::platform::secrets {
namespace {

class CredentialStoreTest : public testing_support::SecretServiceSuite {
protected:
    static std::string loaded(std::string_view user) {
        auto value = load_secret("ondrel-mail", user);
        if (!value) return "erro: " + value.error().description();
        if (!*value) return "<nenhuma>";
        return std::string((*value)->reveal());
    }
};

TEST_F(CredentialStoreTest, StoresReplacesAndDeletesOneEntry) {
    const std::string user = "ana@exemplo.com.br";
    EXPECT_EQ(loaded(user), "<nenhuma>");
    ASSERT_TRUE(store_secret("ondrel-mail", user, SecretText(std::string("primeira"))));
    EXPECT_EQ(loaded(user), "primeira");
    ASSERT_TRUE(store_secret("ondrel-mail", user, SecretText(std::string("segunda \"com\" \\ e ção"))));
    EXPECT_EQ(loaded(user), "segunda \"com\" \\ e ção");
    ASSERT_TRUE(delete_secret("ondrel-mail", user));
    EXPECT_EQ(loaded(user), "<nenhuma>");
    EXPECT_TRUE(delete_secret("ondrel-mail", user)) << "apagar o que não existe conta como apagado";
}

TEST_F(CredentialStoreTest, EntriesDifferByServiceAndExactUserName) {
    ASSERT_TRUE(store_secret("ondrel-mail", "bia@x.org", SecretText(std::string("correio"))));
    ASSERT_TRUE(store_secret("ondrel-mail", "caldav:bia@x.org", SecretText(std::string("agenda"))));
    ASSERT_TRUE(store_secret("outro-servico", "bia@x.org", SecretText(std::string("alheia"))));
    EXPECT_EQ(loaded("bia@x.org"), "correio");
    EXPECT_EQ(loaded("caldav:bia@x.org"), "agenda");
    EXPECT_EQ(loaded("Bia@x.org"), "<nenhuma>") << "o nome de usuário não muda de caixa";
    EXPECT_EQ(loaded(" bia@x.org"), "<nenhuma>") << "nem é aparado";
    ASSERT_TRUE(delete_secret("ondrel-mail", "caldav:bia@x.org"));
    EXPECT_EQ(loaded("caldav:bia@x.org"), "<nenhuma>");
    EXPECT_EQ(loaded("bia@x.org"), "correio");
    auto other = load_secret("outro-servico", "bia@x.org");
    ASSERT_TRUE(other && *other);
    EXPECT_EQ((*other)->reveal(), "alheia");
}

// The connection to the service is kept between calls; a keyring restarted under it must not
// make the next calls fail.
TEST_F(CredentialStoreTest, KeyringRestartedBetweenCallsIsReachedAgain) {
    ASSERT_TRUE(store_secret("ondrel-mail", "rei@x.org", SecretText(std::string("antes"))));
    EXPECT_EQ(loaded("rei@x.org"), "antes");
    ASSERT_EQ(session_->restart_keyring(), "");
    ASSERT_TRUE(store_secret("ondrel-mail", "rei@x.org", SecretText(std::string("depois"))));
    EXPECT_EQ(loaded("rei@x.org"), "depois");
    EXPECT_TRUE(delete_secret("ondrel-mail", "rei@x.org"));
}

// Run only as a child of the next test, in a process whose session bus does not exist (the bus
// connection of a process is made once, so the case needs a process of its own).
TEST(CredentialStoreChild, DISABLED_UnreachableServiceIsAPlatformFailure) {
    auto value = load_secret("ondrel-mail", "ana@exemplo.com.br");
    auto stored = store_secret("ondrel-mail", "ana@exemplo.com.br", SecretText(std::string("x")));
    auto deleted = delete_secret("ondrel-mail", "ana@exemplo.com.br");
    ASSERT_FALSE(value);
    ASSERT_FALSE(stored);
    ASSERT_FALSE(deleted);
    for (const StoreError& e : {value.error(), stored.error(), deleted.error()}) {
        EXPECT_EQ(e.kind(), StoreError::Kind::PlatformFailure);
        EXPECT_TRUE(e.description().starts_with("Platform secure storage failure: ")) << e.description();
    }
}

TEST(CredentialStoreUnreachable, EveryOperationFailsWithThePlatformText) {
    const auto folder = testing_support::make_temp_dir("ondrel-nobus");
    testing_support::run_without_session_bus(
        "CredentialStoreChild.DISABLED_UnreachableServiceIsAPlatformFailure", folder);
    std::filesystem::remove_all(folder);
}

TEST_F(CredentialStoreTest, UserNameThatIsNotUtf8IsRefusedBeforeTheBus) {
    auto value = load_secret("ondrel-mail", std::string("a\xff") + "b");
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().kind(), StoreError::Kind::Invalid);
    EXPECT_EQ(value.error().description(), "Attribute user is invalid: não é UTF-8 válido");
}

TEST(StoreErrorText, EveryKindHasItsDescription) {
    struct Case {
        StoreError error;
        const char* text;
    };
    const Case cases[] = {
        {StoreError::platform_failure("bus down"), "Platform secure storage failure: bus down"},
        {StoreError::no_access("locked"), "Couldn't access platform secure storage: locked"},
        {StoreError::no_entry(), "No matching entry found in secure storage"},
        {StoreError::bad_encoding(), "Data is not UTF-8 encoded"},
        {StoreError::too_long("user", "513"), "Attribute 'user' is longer than platform limit of 513 chars"},
        {StoreError::invalid("service", "vazio"), "Attribute service is invalid: vazio"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.description(), c.text);
}

}  // namespace
}  // namespace ondrel::platform::secrets
