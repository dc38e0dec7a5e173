#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/concurrency/CancellationError.h"
#include "core/concurrency/ScanControl.h"
#include "core/scan/InOrderWork.h"

namespace qm {
namespace {

ScanEvent progress(const std::string& text) { return ScanEvent{ScanEvent::Progress{"projectEnvironments", text}}; }

// The texts of the progress events sent, in the order they came.
struct Sent {
    std::vector<std::string> texts;
    CandidateProvider::Emit emit() {
        return [this](ScanEvent event) { texts.push_back(std::get<ScanEvent::Progress>(event.value).text); };
    }
};

// The first piece may only end once the second has: its events still come first.
TEST(InOrderWorkTest, EventsComeInTheOrderThePiecesWereAdded) {
    const auto control = std::make_shared<ScanControl>();
    Sent sent;
    std::promise<void> secondDone;
    InOrderWork work(2, *control, sent.emit());
    work.add([done = secondDone.get_future().share()](const CandidateProvider::Emit& emit) {
        emit(progress("first a"));
        done.wait();
        emit(progress("first b"));
    });
    work.add([&secondDone](const CandidateProvider::Emit& emit) {
        emit(progress("second"));
        secondDone.set_value();
    });
    work.finish();
    EXPECT_EQ(sent.texts, (std::vector<std::string>{"first a", "first b", "second"}));
}

// A piece that fails sends what it sent before failing; the pieces after it send nothing.
TEST(InOrderWorkTest, AFailureEndsTheLineAfterThePiecesBeforeIt) {
    const auto control = std::make_shared<ScanControl>();
    Sent sent;
    // Adding a piece sends those done before it, so the failure may come from any call.
    EXPECT_THROW(
        {
            InOrderWork work(2, *control, sent.emit());
            work.add([](const CandidateProvider::Emit& emit) { emit(progress("one")); });
            work.add([](const CandidateProvider::Emit& emit) {
                emit(progress("two"));
                throw std::runtime_error("broken");
            });
            work.add([](const CandidateProvider::Emit& emit) { emit(progress("three")); });
            work.finish();
        },
        std::runtime_error);
    EXPECT_EQ(sent.texts, (std::vector<std::string>{"one", "two"}));
}

// Cancelled while sending: nothing after the event that was being sent.
TEST(InOrderWorkTest, NothingIsSentOnceTheScanIsCancelled) {
    const auto control = std::make_shared<ScanControl>();
    Sent sent;
    const CandidateProvider::Emit record = sent.emit();
    EXPECT_THROW(
        {
            InOrderWork work(3, *control, [&](ScanEvent event) {
                record(std::move(event));
                control->cancel();
            });
            for (const char* text : {"a", "b", "c"}) {
                work.add([text](const CandidateProvider::Emit& emit) {
                    emit(progress(text));
                    emit(progress(std::string(text) + "+"));
                });
            }
            work.finish();
        },
        CancellationError);
    EXPECT_EQ(sent.texts, (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace qm
