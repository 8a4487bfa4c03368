#include "core/fidelity.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace ondrel {
namespace {

FidelityWarning warning(std::string kind, std::optional<std::string> location = std::nullopt) {
    return {std::move(kind), "detalhe", std::move(location)};
}

TEST(Fidelity, RecordingWithoutScopeIsDropped) {
    record_fidelity_warning("imagem_sem_bytes", "detalhe");
    FidelityScope scope;
    EXPECT_TRUE(scope.take_fidelity_report().empty());
}

TEST(Fidelity, ScopeCollectsInOrderWithoutDeduplicating) {
    FidelityScope scope;
    record_fidelity_warning("raw_xml_descartado", "detalhe");
    record_fidelity_warning("raw_xml_descartado", "detalhe");
    record_fidelity_warning("imagem_sem_bytes", "detalhe", std::string("corpo do documento"));
    record_fidelity_warning("imagem_sem_bytes", "detalhe", std::string());
    const std::vector<FidelityWarning> expected = {
        warning("raw_xml_descartado"), warning("raw_xml_descartado"),
        warning("imagem_sem_bytes", "corpo do documento"), warning("imagem_sem_bytes", "")};
    EXPECT_EQ(scope.take_fidelity_report(), expected);
    EXPECT_TRUE(scope.take_fidelity_report().empty());
}

TEST(Fidelity, NestedScopeHidesAndThenRestoresTheOuterList) {
    FidelityScope outer;
    record_fidelity_warning("antes", "detalhe");
    {
        FidelityScope inner;
        record_fidelity_warning("dentro", "detalhe");
        EXPECT_EQ(inner.take_fidelity_report(), std::vector{warning("dentro")});
    }
    record_fidelity_warning("depois", "detalhe");
    EXPECT_EQ(outer.take_fidelity_report(),
              (std::vector{warning("antes"), warning("depois")}));
}

TEST(Fidelity, FailedOperationLeavesTheSlotAsItWas) {
    FidelityScope outer;
    try {
        FidelityScope failing_open;
        record_fidelity_warning("perdido", "detalhe");
        throw std::runtime_error("abertura falhou");
    } catch (const std::runtime_error&) {
    }
    record_fidelity_warning("seguinte", "detalhe");
    EXPECT_EQ(outer.take_fidelity_report(), std::vector{warning("seguinte")});
    // With no scope open any more, recording is dropped again.
    record_fidelity_warning("fora", "detalhe");
    FidelityScope later;
    EXPECT_TRUE(later.take_fidelity_report().empty());
}

TEST(Fidelity, OtherThreadsDoNotReachTheReport) {
    FidelityScope scope;
    std::thread([] { record_fidelity_warning("outra_thread", "detalhe"); }).join();
    EXPECT_TRUE(scope.take_fidelity_report().empty());
}

}  // namespace
}  // namespace ondrel
