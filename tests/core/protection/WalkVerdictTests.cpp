/*
 * Checks the verdicts a descendant policy gives to entries met on a walk below a root, and the
 * directory contexts those verdicts depend on. Each test asks an engine for a policy from a root
 * path, a content role and a set of exempted categories. It then classifies literal paths, either
 * with a bare default context or through a small helper that carries the context from folder to
 * folder as a walk would. Verdicts are flattened to short strings, so one comparison covers both
 * the kind of outcome and the rule behind it. Several tests pair a protected name with a near
 * miss, to show which condition decided.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/base/NameText.h"
#include "core/protection/DescendantPolicy.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"
#include "tests/core/protection/ProtectionTestSupport.h"

namespace qm {
namespace {

using testing::alwaysKeep;
using testing::musicEngine;

// The value-initialised context, which ContextsFollowTheWalkDown also expects for a plain generic
// root. Checks that pass it depend on the path, the name and the policy alone, even when the path
// runs through several folders.
const DirectoryContext ordinaryFolder{};

// Takes the name from the path's last component, so the two arguments of classify cannot disagree:
// "/Users/a/Projects/x/.fseventsd" is classified under the name ".fseventsd". A folder check must
// pass true for isDirectory, because some rules treat files and folders differently.
EntryVerdict verdictFor(const DescendantPolicy& policy, const std::string& path, const DirectoryContext& context,
                        bool isDirectory = false) {
    return policy.classify(path, lastPathComponent(path), isDirectory, context);
}

// Puts the kind of verdict before the rule id, so a review and a protection by the same rule
// compare as different strings. A verdict that holds neither alternative gives "ordinary", with no
// id.
std::string ruleOf(const EntryVerdict& verdict) {
    if (const auto* found = std::get_if<EntryVerdict::Protected>(&verdict.value)) return "protected " + found->ruleID;
    if (const auto* found = std::get_if<EntryVerdict::Review>(&verdict.value)) return "review " + found->ruleID;
    return "ordinary";
}

// The verdict must be a protection or a review; for an ordinary one std::get throws
// std::bad_variant_access and the test fails. The result refers into the verdict, so with a
// temporary verdict it may be used only within the same expression.
const LocalizedMessage& reasonOf(const EntryVerdict& verdict) {
    if (const auto* found = std::get_if<EntryVerdict::Protected>(&verdict.value)) return found->reason;
    return std::get<EntryVerdict::Review>(verdict.value).reason;
}

// The contexts a walk builds while descending from a root through named folders, each with the
// names of its own entries.
struct Descent {
    // Held by reference and shared by every copy that into() makes, so the policy must be a named
    // object that outlives the whole descent.
    const DescendantPolicy& policy;
    // Describes the folder at `path` and is handed to the verdict of each entry directly inside
    // it.
    DirectoryContext context;
    // Starts from the policy's own root, which may be spelled differently from the path the engine
    // was asked about (a trailing slash, for instance, is gone).
    std::string path;

    // The entry names matter because they can change what the root is: "pyvenv.cfg" among them
    // turns a generic root into a dependency tree. Left empty, the root is judged without any such
    // marker.
    Descent(const DescendantPolicy& rootPolicy, const std::vector<std::string_view>& rootEntries = {})
        : policy(rootPolicy), context(rootPolicy.rootContext(rootEntries)), path(rootPolicy.root) {}

    // Returns a new descent and leaves this one as it was, so a test can branch from one parent
    // into several children. `entries` are the names inside the child, not its siblings: from
    // "/Users/a/Work", into("Songs", {"Song.als"}) stands at "/Users/a/Work/Songs", which holds
    // Song.als.
    Descent into(const std::string& name, const std::vector<std::string_view>& entries = {}) const {
        Descent child = *this;
        child.path = path + "/" + name;
        // The last argument is the parent's context. Role, package and music state reach deeper
        // folders only through it, so a chain of into() calls must name each level that matters.
        child.context = policy.context(child.path, name, entries, context);
        return child;
    }

    // Judges the entry in the context of the folder that holds it. The same goes for folder(),
    // which sees the folder from outside, by its path and name; into() is what enters it and
    // builds its own context.
    EntryVerdict file(const std::string& name) const { return verdictFor(policy, path + "/" + name, context); }
    EntryVerdict folder(const std::string& name) const { return verdictFor(policy, path + "/" + name, context, true); }
};

TEST(WalkVerdictTest, SystemDataStoresAreProtectedByExactName) {
    const DescendantPolicy policy = musicEngine().descendantPolicy("/Users/a/Projects", ContentRole::generic, {});
    // The store lies one folder below the root, so this also shows that the rule is not limited to
    // the root's direct entries.
    const EntryVerdict store = verdictFor(policy, "/Users/a/Projects/x/.fseventsd", ordinaryFolder, true);
    EXPECT_EQ(ruleOf(store), "protected SYS-store");
    EXPECT_EQ(reasonOf(store).key, "core.protection.rule.systemDataStore.reason");
    EXPECT_EQ(reasonOf(store).english, "macOS system data store (.fseventsd).");
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Projects/.Trashes", ordinaryFolder, true)), "protected SYS-store");
    // Another case is no system store name, though the profile's own name rule still sees it.
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Projects/.FSEVENTSD", ordinaryFolder, true)),
              "protected SYS-.fseventsd");
    // The system store comes before every rule, even in a dependency tree.
    const Descent modules = Descent(policy).into("node_modules");
    // Docker.raw is a file and not a folder, so system data stores are not recognised among
    // directories only.
    EXPECT_EQ(ruleOf(modules.file("Docker.raw")), "protected SYS-store");
}

// The name rules are passed over for a name their screen turns away: it must let through every
// needle a name rule or the verdict of a context looks for, wherever it stands in the name.
TEST(WalkVerdictTest, TheNameScreenLetsEveryNeedleThrough) {
    // The screen may let a name through needlessly, which costs only the full comparison. Turning
    // away a name that holds a needle would drop its protection without a trace, so the first part
    // of the test allows no exception.
    const ProtectionEngine engine = musicEngine();
    const DescendantPolicy policy = engine.descendantPolicy("/Users/a", ContentRole::generic, {});
    // The needles come from three places: the music content names and the activation names, which
    // contexts such as a plug-in bundle look for, and the needles of each name rule. A list left
    // out here would go untested.
    std::vector<std::string> needles(MusicProductionProfile::musicContentNames.begin(),
                                     MusicProductionProfile::musicContentNames.end());
    needles.insert(needles.end(), MusicProductionProfile::activationNames.begin(),
                   MusicProductionProfile::activationNames.end());
    // Without rules the loop below would add nothing, and the test would pass without having
    // checked a single rule needle.
    ASSERT_FALSE(policy.names->rules().empty());
    for (const DescendantPolicy::NameRule& rule : policy.names->rules()) {
        needles.insert(needles.end(), rule.needles.needles().begin(), rule.needles.needles().end());
    }
    for (const std::string& needle : needles) {
        // Places the needle alone, at the end, at the start and in the middle of a name. A needle
        // "key" would be tried as "key", "x key", "key.wav" and "abkeycd".
        for (const std::string& name : {needle, "x " + needle, needle + ".wav", "ab" + needle + "cd"}) {
            EXPECT_TRUE(policy.names->mayMatch(name)) << name;
        }
    }
    // Most ordinary names are turned away (a few may pass, as a hash of three bytes allows).
    const std::vector<std::string> ordinary{"quarterly report 21739.txt",
                                            "img_0001.jpg",
                                            "index.js",
                                            "package.json",
                                            "readme.md",
                                            "main.cpp",
                                            "lib",
                                            "node_modules",
                                            "src",
                                            "test",
                                            "dist",
                                            "build",
                                            "foo.o",
                                            "a.txt"};
    const auto turnedAway = [&](const std::string& name) { return !policy.names->mayMatch(name); };
    // Of the fourteen names at most four may pass the screen. The bound is loose on purpose, since
    // a new needle can share a hash with one of these names.
    EXPECT_GE(std::count_if(ordinary.begin(), ordinary.end(), turnedAway), 10);
    // A set without rules has no needle to look for, so its screen turns the name away.
    EXPECT_FALSE(DescendantPolicy::NameRules().mayMatch("kit"));
}

TEST(WalkVerdictTest, RulesInsideTheRootProtectTheirTargets) {
    // A profile with a single exact-path rule, so that each verdict below comes from that rule or
    // from the Always keep entry, with no extension or name rule to interfere.
    ProtectionProfile profile{"Test",
                              {ProtectionRule{.id = "notes",
                                              .category = ProtectionCategory::explicitFile,
                                              .matcher = {ProtectionMatcher::ExactPath{"/Users/a/Projects/notes.txt"}},
                                              .reason = "Notes."}}};
    // The entry is written with the data volume prefix and a trailing slash, to show that both are
    // removed before it becomes a target: the policy holds "/Users/a/Projects/Keep".
    const ProtectionEngine engine(profile, {alwaysKeep("/System/Volumes/Data/Users/a/Projects/Keep/")},
                                  testing::testHome);
    const DescendantPolicy policy = engine.descendantPolicy("/Users/a/Projects", ContentRole::generic, {});
    ASSERT_EQ(policy.inside.size(), 2u);
    EXPECT_EQ(policy.inside[0].target, "/Users/a/Projects/Keep");
    // The user's entry is not exact, so it covers the folder and everything below it; the
    // profile's exact rule covers its one path. The verdicts that follow test this difference.
    EXPECT_FALSE(policy.inside[0].exact);
    EXPECT_TRUE(policy.inside[1].exact);

    const std::string keepID = "protected user:0F6C2B1E-8A41-4D3B-9C5E-7D2A1B3C4E5F";
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Projects/Keep", ordinaryFolder, true)), keepID);
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Projects/Keep/deep/down.txt", ordinaryFolder)), keepID);
    // A target covers another path only at a folder boundary. "Keeper" begins with the same
    // letters as "Keep" but is a sibling, so a plain prefix comparison would protect it wrongly.
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Projects/Keeper", ordinaryFolder, true)), "ordinary");
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Projects/notes.txt", ordinaryFolder)), "protected notes");
    // An exact target does not reach below itself, in contrast to Keep/deep/down.txt above.
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Projects/notes.txt/more", ordinaryFolder)), "ordinary");

    // A rule for the root itself is the root's own matter, asked of the engine.
    const DescendantPolicy atKeep = engine.descendantPolicy("/Users/a/Projects/Keep", ContentRole::generic, {});
    // A policy made for the kept folder itself carries no target for it, and entries below come
    // out ordinary. A caller must therefore ask evaluate() about the root before relying on the
    // verdicts of the walk.
    EXPECT_TRUE(atKeep.inside.empty());
    EXPECT_EQ(ruleOf(verdictFor(atKeep, "/Users/a/Projects/Keep/x.txt", ordinaryFolder)), "ordinary");
    EXPECT_TRUE(engine.evaluate("/Users/a/Projects/Keep").isProtected);
}

TEST(WalkVerdictTest, TheHomeFoldersOfTheProfileProtectBelowAHomeRoot) {
    const DescendantPolicy policy =
        musicEngine().descendantPolicy("/System/Volumes/Data/Users/a/", ContentRole::generic, {});
    EXPECT_EQ(policy.root, "/Users/a");
    // A .txt file is chosen because its extension protects nothing, as letter.txt in Documents
    // shows at the end. The protection can only come from the Music folder.
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Music/Album/song.txt", ordinaryFolder)), "protected MP-home:Music");
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Downloads/UPDD/upddui.dmg", ordinaryFolder)),
              "protected FILE-updd-2");
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Library/Group Containers/x.openai.y", ordinaryFolder, true)),
              "protected AI-group-openai");
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Documents/letter.txt", ordinaryFolder)), "ordinary");
}

// The rules' targets are compared normalised and folded, so a walk that builds its paths below
// "/System/Volumes/Data" or from an unnormalised root still finds them.
TEST(WalkVerdictTest, PathsOfTheWalkAreComparedAsTheEngineComparesThem) {
    const ProtectionEngine engine = musicEngine({alwaysKeep("/Users/a/Projects/Keep")});
    const std::string keepID = "protected user:0F6C2B1E-8A41-4D3B-9C5E-7D2A1B3C4E5F";
    const DescendantPolicy data =
        engine.descendantPolicy("/System/Volumes/Data/Users/a/Projects", ContentRole::generic, {});
    // The walk hands over its paths as it spelled them, here with the data volume prefix, while
    // the entry was given without it. Both must come down to the same form before they are
    // compared.
    EXPECT_EQ(ruleOf(verdictFor(data, "/System/Volumes/Data/Users/a/Projects/Keep", ordinaryFolder, true)), keepID);
    EXPECT_EQ(ruleOf(verdictFor(data, "/System/Volumes/Data/Users/a/Projects/Keep/x.txt", ordinaryFolder)), keepID);
    EXPECT_EQ(ruleOf(verdictFor(data, "/System/Volumes/Data/Users/a/Projects/Keeper", ordinaryFolder)), "ordinary");

    const DescendantPolicy unnormalised = engine.descendantPolicy("/Users/a/Projects/", ContentRole::generic, {});
    // A root that ends in a slash, joined to an entry with another slash, gives this doubled
    // separator. It has to match the target "/Users/a/Projects/Keep" all the same.
    EXPECT_EQ(ruleOf(verdictFor(unnormalised, "/Users/a/Projects//Keep/x.txt", ordinaryFolder)), keepID);

    const DescendantPolicy home = engine.descendantPolicy("/System/Volumes/Data/Users/a", ContentRole::generic, {});
    EXPECT_EQ(ruleOf(verdictFor(home, "/System/Volumes/Data/Users/a/Library/Group Containers/x.openai.y",
                                ordinaryFolder, true)),
              "protected AI-group-openai");
}

TEST(WalkVerdictTest, ExemptedCategoriesLoseTheirExtensionAndNameRulesOnly) {
    const ProtectionEngine engine = musicEngine();
    const DescendantPolicy policy =
        engine.descendantPolicy("/Users/a", ContentRole::generic, {ProtectionCategory::credentials});
    // The exemption removes the category's extension rule here and its name rule in the next
    // check. The rules for .env and the home folder .ssh belong to other kinds and stay in force.
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Desktop/server.pem", ordinaryFolder)), "ordinary");
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Desktop/recovery codes.txt", ordinaryFolder)), "ordinary");
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Desktop/.env", ordinaryFolder)), "protected CR-env");
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/.ssh/id_rsa", ordinaryFolder)), "protected CR-home:.ssh");
    // Other categories are untouched.
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Desktop/take.wav", ordinaryFolder)), "protected MP-audio-ext");

    // The control: the same file under a policy without exemptions is protected, so the ordinary
    // verdict above is due to the exemption alone.
    const DescendantPolicy full = engine.descendantPolicy("/Users/a", ContentRole::generic, {});
    EXPECT_EQ(ruleOf(verdictFor(full, "/Users/a/Desktop/server.pem", ordinaryFolder)), "protected CR-ext");
}

TEST(WalkVerdictTest, TheFirstExtensionRuleOwnsAnExtension) {
    const DescendantPolicy policy = musicEngine().descendantPolicy("/Users/a/Desktop", ContentRole::generic, {});
    // Only one rule is kept for each extension. These lookups dereference the result at once, and
    // find() returns null for an extension no rule lists, as "docx" shows, so dropping one of them
    // from the profile would crash here and not fail cleanly.
    EXPECT_EQ(policy.extensionIndex->find("cpr")->id, "MP-preset-ext");
    EXPECT_EQ(policy.extensionIndex->find("au")->id, "MP-audio-ext");
    EXPECT_EQ(policy.extensionIndex->find("mts")->id, "VID-ext");
    // Both counts are pinned to the profile. Adding, removing or disabling a glob or name rule
    // there needs the matching change here.
    EXPECT_EQ(policy.globs.rules().size(), 8u);  // the disabled preset-archive glob is not among them
    EXPECT_EQ(policy.names->rules().size(), 7u);
    EXPECT_EQ(policy.extensionIndex->find("docx"), nullptr);
    // The extension is compared without regard to case: "CPR" finds the rule listed under "cpr".
    EXPECT_EQ(ruleOf(verdictFor(policy, "/Users/a/Desktop/Mix.CPR", ordinaryFolder)), "protected MP-preset-ext");
}

TEST(WalkVerdictTest, AmbiguousExtensionsDependOnWhereTheFileIs) {
    const ProtectionEngine engine = musicEngine();
    const DescendantPolicy policy = engine.descendantPolicy("/Users/a/Work", ContentRole::generic, {});
    const Descent work(policy);

    // With nothing around it to tell what the file belongs to, an ambiguous extension leads to a
    // review, neither protected nor passed over.
    const EntryVerdict review = work.file("notes.xml");
    EXPECT_EQ(ruleOf(review), "review MP-ambiguous-ext");
    EXPECT_EQ(reasonOf(review).key, "core.protection.review.ambiguousExtension.reason");
    EXPECT_EQ(reasonOf(review).english,
              "A .xml file outside a recognised package or build folder; it may belong to a project.");
    // An assertion that stops the test, since the next line indexes the list. The argument is the
    // bare extension "xml"; the dot in the English text belongs to the message.
    ASSERT_EQ(reasonOf(review).arguments().size(), 1u);
    EXPECT_EQ(reasonOf(review).arguments()[0].english(), "xml");
    EXPECT_EQ(ruleOf(work.file("old.BAK")), "review MP-ambiguous-ext");

    // In a folder of music work, in a plug-in bundle: protected by the rule that lists it.
    EXPECT_EQ(ruleOf(work.into("Cubase Projects").file("notes.xml")), "protected MP-project-ext");
    // Song.als makes Songs a folder of music work. Mixes is entered with no entries of its own, so
    // its verdict shows that the music state is inherited.
    EXPECT_EQ(ruleOf(work.into("Songs", {"Song.als"}).into("Mixes").file("notes.xml")), "protected MP-project-ext");
    const DescendantPolicy bundle =
        engine.descendantPolicy("/Library/Audio/Plug-Ins/VST3/Foo.vst3", ContentRole::pluginBundle, {});
    // Here the plug-in bundle role given for the root decides, carried down into Contents, and not
    // a folder of music work.
    EXPECT_EQ(ruleOf(Descent(bundle).into("Contents").file("notes.xml")), "protected MP-project-ext");
    // In installed dependencies and build output: no verdict from the extension.
    EXPECT_EQ(ruleOf(work.into("node_modules").into("pkg").file("notes.xml")), "ordinary");
    EXPECT_EQ(ruleOf(work.into("DerivedData").file("old.bak")), "ordinary");
    // Project extensions code shares do not make a folder music work.
    EXPECT_EQ(ruleOf(work.into("App", {"App.proj", "layout.xml"}).file("notes.xml")), "review MP-ambiguous-ext");
}

TEST(WalkVerdictTest, GeneratedTreesIgnoreCodeLookalikes) {
    const DescendantPolicy policy = musicEngine().descendantPolicy("/Users/a/code/app", ContentRole::generic, {});
    const Descent app(policy);
    // The same file name gets two verdicts: video by its extension in an ordinary folder, nothing
    // inside a package in node_modules. App.app.xcent.der below makes the same comparison for a
    // credential extension in build output.
    EXPECT_EQ(ruleOf(app.file("index.mts")), "protected VID-ext");
    EXPECT_EQ(ruleOf(app.into("node_modules").into("ts").file("index.mts")), "ordinary");
    EXPECT_EQ(ruleOf(app.into("DerivedData").file("App.app.xcent.der")), "ordinary");
    EXPECT_EQ(ruleOf(app.file("App.app.xcent.der")), "protected CR-ext");
    // A real key inside build output is still protected.
    EXPECT_EQ(ruleOf(app.into(".build").file("signing.p12")), "protected CR-ext");
    // Vendor words mean nothing in generated trees.
    EXPECT_EQ(ruleOf(app.into("node_modules").folder("serum")), "ordinary");
    // The control for the line above: outside a generated tree the same folder name is protected.
    EXPECT_EQ(ruleOf(app.folder("serum")), "protected MP-folder-names");
}

TEST(WalkVerdictTest, PluginBundlesProtectTheUsersMusicContentAndActivationMaterial) {
    const DescendantPolicy policy =
        musicEngine().descendantPolicy("/Library/Audio/Plug-Ins/VST3/Foo.vst3", ContentRole::pluginBundle, {});
    const DirectoryContext root = policy.rootContext({});
    EXPECT_EQ(root.role, ContentRole::pluginBundle);
    EXPECT_TRUE(root.insidePackage);
    // Derived from the root's last component "Foo.vst3" by dropping the extension and folding the
    // case. Anything compared with it has to be folded as well.
    EXPECT_EQ(root.codeBundleName, "foo");
    // Two levels below the root, so the checks here also depend on the bundle's context being
    // passed down.
    const Descent resources = Descent(policy).into("Contents").into("Resources");

    const EntryVerdict presets = resources.folder("Factory Presets");
    // The rule id is the one used in ordinary folders, but the reason is written for bundles. A
    // test of the id alone would not notice if the wrong message were chosen.
    EXPECT_EQ(ruleOf(presets), "protected MP-folder-names");
    EXPECT_EQ(reasonOf(presets).key, "core.protection.pluginBundle.musicContent.reason");
    EXPECT_EQ(reasonOf(presets).english,
              "Music content inside a plug-in bundle (presets, samples, MIDI files …); it may be yours.");
    // Music content names count for folders only: a picture or another file with "presets" in its
    // name stays ordinary.
    EXPECT_EQ(ruleOf(resources.file("Presets.png")), "ordinary");
    EXPECT_EQ(ruleOf(resources.file("foo.presets")), "ordinary");
    // The vendor's own name is no music content inside its bundle.
    EXPECT_EQ(ruleOf(resources.folder("Arturia")), "ordinary");

    const EntryVerdict activation = resources.file("activation.dat");
    EXPECT_EQ(ruleOf(activation), "protected CR-names");
    EXPECT_EQ(reasonOf(activation).key, "core.protection.pluginBundle.activationMaterial.reason");
    EXPECT_EQ(reasonOf(activation).english, "Licence, activation or registration material inside a plug-in bundle.");
    // Activation words, unlike the music content names, apply to folders as well as files.
    EXPECT_EQ(ruleOf(resources.folder("Registration")), "protected CR-names");
    // An interface resource is judged by the rule's needles alone.
    EXPECT_EQ(ruleOf(resources.file("authorization-icon.png")), "ordinary");
    // "password" is a needle of the general credential rule, so the picture is protected and
    // carries that rule's reason. "authorization" is caught only by the wider activation words,
    // which do not apply to interface resources.
    EXPECT_EQ(ruleOf(resources.file("password-icon.png")), "protected CR-names");
    EXPECT_EQ(reasonOf(resources.file("password-icon.png")).english, "Credential or recovery material.");
    // Code and the bundle's own files are skipped.
    EXPECT_EQ(ruleOf(resources.file("auth.js")), "ordinary");
    EXPECT_EQ(ruleOf(Descent(policy).into("Contents").into("MacOS").file("Foo")), "ordinary");
    // Audio inside a bundle is protected by its extension as anywhere.
    EXPECT_EQ(ruleOf(resources.file("demo.wav")), "protected MP-audio-ext");
}

TEST(WalkVerdictTest, LicenceNoticesInsidePackagesAreNotCredentials) {
    // Only the credential-name rule, so that the name test itself is seen.
    ProtectionProfile profile = MusicProductionProfile::profile(testing::testHome);
    // With the other rules left in, an extension or folder rule could give the verdict first and
    // hide what the name test decided.
    std::erase_if(profile.rules, [](const ProtectionRule& rule) { return rule.id != "CR-names"; });
    const ProtectionEngine engine(profile, {}, testing::testHome);
    const DescendantPolicy policy = engine.descendantPolicy("/Users/a/code/app", ContentRole::generic, {});
    const Descent modules = Descent(policy).into("node_modules");
    const Descent package = modules.into("react", {"package.json", "LICENSE", "index.js"});
    // The exceptions below hold only inside a package of a dependency tree, so the test stops if
    // package.json did not produce that context.
    ASSERT_TRUE(package.context.insidePackage);
    ASSERT_EQ(package.context.role, ContentRole::dependencyTree);

    // The licence word stands alone, at the start, in the middle and at the end of the name, and
    // each form is taken as a notice.
    for (const char* name : {"LICENSE", "license-mit.txt", "react.license.txt", "mit-license.md"}) {
        EXPECT_EQ(ruleOf(package.file(name)), "ordinary") << name;
    }
    // The exception is narrow: a .key extension, or a further word such as "serial" in the next
    // check, keeps the name credential material even inside a package.
    EXPECT_EQ(ruleOf(package.file("license.key")), "protected CR-names");
    EXPECT_EQ(ruleOf(package.file("serial-license.txt")), "protected CR-names");
    EXPECT_EQ(ruleOf(package.file("passwords.js-3f9a7c21")), "ordinary");
    EXPECT_EQ(ruleOf(package.file("passwords-1.0.0.tgz")), "ordinary");
    // The same archive name that was ordinary in the dependency tree is protected in build output,
    // so that exception does not extend to all generated trees.
    EXPECT_EQ(ruleOf(Descent(policy).into("DerivedData").file("passwords-1.0.0.tgz")), "protected CR-names");
    // A dependency tree's folders count only by the dotted needles, and only as whole names.
    EXPECT_EQ(ruleOf(package.folder(".ssh")), "protected CR-names");
    EXPECT_EQ(ruleOf(package.folder("passwords")), "ordinary");
    EXPECT_EQ(ruleOf(package.folder("x.ssh")), "ordinary");
    // Outside a package a licence file is credential material.
    EXPECT_EQ(ruleOf(Descent(policy).file("LICENSE")), "protected CR-names");
    // The whole-name condition for dotted needles holds outside packages too: "my.ssh" only ends
    // in the needle, while ".ssh" is the needle.
    EXPECT_EQ(ruleOf(Descent(policy).folder("my.ssh")), "ordinary");
    EXPECT_EQ(ruleOf(Descent(policy).folder(".ssh")), "protected CR-names");
}

TEST(WalkVerdictTest, VendorWordsCountOnlyAsWholeWordsInOrdinaryFolders) {
    const DescendantPolicy policy = musicEngine().descendantPolicy("/Users/a/Stuff", ContentRole::generic, {});
    const Descent stuff(policy);
    EXPECT_EQ(ruleOf(stuff.folder("Arturia Presets")), "protected MP-folder-names");
    // A hyphen separates words just as a space does. "arturiastuff" below has no boundary after
    // the vendor's name and stays ordinary.
    EXPECT_EQ(ruleOf(stuff.folder("my-arturia")), "protected MP-folder-names");
    EXPECT_EQ(ruleOf(stuff.folder("arturiastuff")), "ordinary");
    // This vendor name contains a hyphen itself and must still be found whole. reasonOf throws on
    // an ordinary verdict, so the line also checks that the folder is protected.
    EXPECT_EQ(reasonOf(stuff.folder("U-He")).english, "Folder belongs to a music production tool, vendor or library.");
}

TEST(WalkVerdictTest, CredentialNamesInOrdinaryFolders) {
    const DescendantPolicy policy = musicEngine().descendantPolicy("/Users/a/Stuff", ContentRole::generic, {});
    const Descent stuff(policy);
    // The capital W shows that needles are matched without regard to case.
    EXPECT_EQ(ruleOf(stuff.file("Wallet backup.txt")), "protected CR-names");
    EXPECT_EQ(ruleOf(stuff.file("my.ssh")), "ordinary");  // a dotted needle must be the whole name
    // Korean names match whether stored composed or decomposed.
    EXPECT_EQ(ruleOf(stuff.folder("인증서")), "protected CR-names");
    // The three syllables of the previous line spelled as eight conjoining letters (three, three
    // and two). The bytes differ, so both forms match only if names are normalised before they are
    // compared.
    EXPECT_EQ(ruleOf(stuff.folder("\u110b\u1175\u11ab\u110c\u1173\u11bc\u1109\u1165")), "protected CR-names");
}

TEST(WalkVerdictTest, ContextsFollowTheWalkDown) {
    const DescendantPolicy policy = musicEngine().descendantPolicy("/Users/a/code", ContentRole::generic, {});
    const Descent code(policy);
    EXPECT_EQ(code.context, DirectoryContext{});

    // A Python environment turns its whole subtree into a dependency tree.
    const Descent venv = code.into("venv", {"pyvenv.cfg", "lib"});
    EXPECT_EQ(venv.context.role, ContentRole::dependencyTree);
    const Descent lib = venv.into("lib").into("python3.12");
    EXPECT_EQ(lib.context.role, ContentRole::dependencyTree);
    EXPECT_EQ(ruleOf(lib.file("notes.xml")), "ordinary");

    // A site-packages folder with distribution metadata makes every child folder a package.
    const Descent site = lib.into("site-packages", {"requests", "requests-2.0.dist-info"});
    // The flag describes the children and not the folder itself, and it lasts one level: requests
    // becomes a package and drops the flag, while adapters below it is simply still inside that
    // package.
    EXPECT_TRUE(site.context.childrenArePackages);
    EXPECT_FALSE(site.context.insidePackage);
    EXPECT_TRUE(site.into("requests").context.insidePackage);
    EXPECT_FALSE(site.into("requests").context.childrenArePackages);
    EXPECT_TRUE(site.into("requests").into("adapters").context.insidePackage);

    // A code bundle inside build output names the bundle for its subtree.
    const Descent bundle = code.into("DerivedData").into("Build").into("Lead.app");
    EXPECT_EQ(bundle.context.role, ContentRole::buildOutput);
    EXPECT_EQ(bundle.context.codeBundleName, "lead");
    EXPECT_TRUE(bundle.context.insidePackage);
    EXPECT_EQ(bundle.into("Contents").context.codeBundleName, "lead");
    // An ordinary folder named like a bundle is no bundle.
    EXPECT_EQ(code.into("Notes.app").context.codeBundleName, std::nullopt);

    // Music context is inherited, but never begins inside a generated tree.
    EXPECT_TRUE(code.into("Kontakt").into("sub").context.inMusicContext);
    EXPECT_FALSE(code.into("node_modules").into("Kontakt").context.inMusicContext);
    // The package's own name is enough to begin a music context; no entries are given.
    EXPECT_TRUE(code.into("Session.logicx").context.inMusicContext);
}

TEST(WalkVerdictTest, RootContexts) {
    const ProtectionEngine engine = musicEngine();
    // No entry names are passed, so the music context can come only from the root's own folder
    // name. The role stays generic: the two are independent.
    const DirectoryContext music =
        engine.descendantPolicy("/Users/a/Cubase Projects", ContentRole::generic, {}).rootContext({});
    EXPECT_TRUE(music.inMusicContext);
    EXPECT_EQ(music.role, ContentRole::generic);

    // The caller's generic role is replaced once pyvenv.cfg is seen among the root's entries.
    const DirectoryContext venv =
        engine.descendantPolicy("/Users/a/env", ContentRole::generic, {}).rootContext({"pyvenv.cfg"});
    EXPECT_EQ(venv.role, ContentRole::dependencyTree);

    // The same path is asked about twice and only the role differs. As a generic root Tool.app is
    // a plain folder; as build output it is a code bundle named "tool" whose contents lie inside a
    // package.
    const DirectoryContext generic =
        engine.descendantPolicy("/Users/a/Tool.app", ContentRole::generic, {}).rootContext({});
    EXPECT_EQ(generic.codeBundleName, std::nullopt);
    EXPECT_FALSE(generic.insidePackage);
    const DirectoryContext built =
        engine.descendantPolicy("/Users/a/Tool.app", ContentRole::buildOutput, {}).rootContext({});
    EXPECT_EQ(built.codeBundleName, "tool");
    EXPECT_TRUE(built.insidePackage);

    // Cargo.toml makes the root itself a package, in a tree already known to hold dependencies.
    const DirectoryContext package =
        engine.descendantPolicy("/Users/a/lib", ContentRole::dependencyTree, {}).rootContext({"Cargo.toml"});
    EXPECT_TRUE(package.insidePackage);
}

}  // namespace
}  // namespace qm
