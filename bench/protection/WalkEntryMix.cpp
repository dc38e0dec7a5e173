/*
 * Invents folder trees like those on the Mac of a developer and musician, and lists their entries
 * as a folder walk would, ready to be classified. The constructor takes the kinds of tree in turn,
 * builds random trees in memory and hands them to addRoot() until the kind has its share of the
 * entries. addRoot() makes the policy and the root context, and walk() descends from there, adding
 * an entry for each child and a context for each subfolder. Entries point at policies and contexts
 * kept in the same object, so those must not move while more are added. Nothing is created on
 * disk.
 */
#include "WalkEntryMix.h"

#include <array>
#include <list>
#include <map>
#include <random>
#include <string_view>

namespace qm::bench {

// One file or folder of a tree in the making. A folder owns its children by value, which is
// possible inside the still incomplete type because std::list allows it. A tree lives until
// addRoot() has walked it; what remains are the entries, policies and contexts.
struct WalkEntryMix::Node {
    std::string name;
    bool isDirectory = false;
    // A list, so that a node added stays where it is while more are added beside it.
    std::list<Node> children;

    static Node file(std::string name) { return Node{std::move(name), false, {}}; }
    // Children given in braces are copied out of the initializer list, which suits the few fixed
    // files it is used for; larger folders are filled through add().
    static Node folder(std::string name, std::list<Node> children = {}) {
        return Node{std::move(name), true, std::move(children)};
    }
    // Returns the child where it is stored, not the argument, so calls can be chained downwards:
    // folder.add(a).add(b) puts b inside a and yields b.
    Node& add(Node child) {
        children.push_back(std::move(child));
        return children.back();
    }
    // The views point into the children's own names, so they hold as long as the children are
    // neither changed nor destroyed.
    std::vector<std::string_view> childNames() const {
        std::vector<std::string_view> names;
        for (const Node& child : children) names.push_back(child.name);
        return names;
    }
};

namespace {

using Node = WalkEntryMix::Node;

// Joins the parts into one text (kinder to the optimiser's overlap checks than chains of "+").
template <class... Parts>
std::string concat(const Parts&... parts) {
    // Each part is first turned into a string_view, so literals and strings can be mixed, while
    // numbers need std::to_string. The fold appends from left to right.
    std::string text;
    (text.append(std::string_view(parts)), ...);
    return text;
}
// The benchmark builds its engine with this same home; the two must agree for the trees to lie
// inside the home that the engine knows.
constexpr std::string_view home = "/Users/bench";

// Source of the random choices. One seeded generator serves a whole mix, so within one build the
// same seed repeats the same trees. A draw that is added, removed or moved changes what is built
// after it.
class Dice {
public:
    explicit Dice(unsigned seed) : engine_(seed) {}
    // Both ends are included: between(4, 28) can give 4 as well as 28. low must not exceed high.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    bool chance(double probability) { return std::bernoulli_distribution(probability)(engine_); }
    template <class List>
    std::string pick(const List& list) {
        // The last index is size - 1, so the list must not be empty. Positions are equally likely,
        // and a name listed twice would come up twice as often.
        return std::string(list[static_cast<std::size_t>(between(0, static_cast<int>(std::size(list)) - 1))]);
    }
    // Short results repeat easily, as hex(2) has just 256 possible values; callers that use it for
    // folder names accept such repeats.
    std::string hex(int digits) {
        static constexpr std::string_view alphabet = "0123456789abcdef";
        std::string text;
        for (int i = 0; i < digits; ++i) text += alphabet[static_cast<std::size_t>(between(0, 15))];
        return text;
    }

private:
    std::mt19937 engine_;
};

// In nodeModules(), names that start with @ are scopes: the folder is filled with packages instead
// of being one. The number and order of the names take part in the draws, so an edit here changes
// the trees of a given seed.
constexpr std::array packageNames{
    "react",
    "lodash",
    "axios",
    "express",
    "chalk",
    "debug",
    "semver",
    "commander",
    "uuid",
    "jsonwebtoken",
    "bcrypt",
    "dotenv",
    "passport",
    "passport-jwt",
    "tslib",
    "rxjs",
    "zod",
    "yargs",
    "glob",
    "minimatch",
    "webpack",
    "babel-loader",
    "postcss",
    "autoprefixer",
    "eslint",
    "prettier",
    "typescript",
    "vite",
    "esbuild",
    "node-forge",
    "keytar",
    "ws",
    "mime-types",
    "cookie",
    "token-types",
    "safe-buffer",
    "readable-stream",
    "@babel",
    "@types",
    "@aws-sdk",
    "@smithy",
    "@esbuild",
    "@rollup",
    "source-map",
    "acorn",
    "ajv",
};
// Used for script and Python file names and for the packages inside a scope. Stems such as token,
// keys or credentials give plain library files names that sound like secrets.
constexpr std::array moduleStems{
    "index",      "utils",  "parser",     "auth",      "token",       "crypto",      "stream",   "buffer",
    "keys",       "config", "helpers",    "compat",    "errors",      "validate",    "client",   "server",
    "session",    "cache",  "serializer", "constants", "types",       "request",     "response", "router",
    "middleware", "logger", "format",     "encoding",  "certificate", "credentials",
};
constexpr std::array scriptExtensions{".js", ".d.ts", ".js.map", ".mjs", ".cjs", ".d.ts.map", ".ts", ".json"};
constexpr std::array licenceFiles{"LICENSE", "LICENSE.md", "license", "LICENSE-MIT", "LICENCE", "LICENSE.txt"};
constexpr std::array pythonPackages{
    "requests", "numpy",   "urllib3",    "certifi", "cryptography", "jwt", "idna",  "charset_normalizer",
    "pydantic", "fastapi", "starlette",  "anyio",   "sniffio",      "h11", "httpx", "yaml",
    "click",    "jinja2",  "markupsafe", "boto3",
};
constexpr std::array swiftStems{
    "AppDelegate",   "ContentView",   "SettingsView", "ScanModel", "CleanupPlan",
    "KeychainStore", "TokenProvider", "AudioEngine",  "Mixer",     "TrackView",
    "PresetBrowser", "Networking",    "Session",      "Formatter", "Licence",
};
constexpr std::array trackNames{
    "Vocal",    "Lead Vox", "Kick",    "Snare",    "Hats",     "Bass",      "Synth Pad", "Piano",
    "Guitar L", "Guitar R", "Strings", "FX Riser", "Room Mic", "Overheads", "Drum Bus",  "Backing Vox",
};
constexpr std::array vendors{
    "Arturia", "Xfer",      "FabFilter",  "Native Instruments", "Spitfire",   "u-he",       "Valhalla", "Soundtoys",
    "iZotope", "Cableguys", "Kilohearts", "Plugin Alliance",    "Tokyo Dawn", "Baby Audio", "Oeksound",
};
constexpr std::array pluginNames{
    "Pigments",    "Serum",       "Pro-Q 3",  "Kontakt 7",   "LABS",        "Diva",
    "VintageVerb", "Decapitator", "Ozone 11", "ShaperBox 3", "Phase Plant", "bx_console",
    "Kotelnikov",  "Spaced Out",  "soothe2",  "Repro-1",     "Analog Lab",
};
constexpr std::array documentFolders{"Invoices", "Letters", "Taxes", "Photos", "Work", "School", "Recipes", "Travel"};
constexpr std::array documentExtensions{".pdf",   ".docx", ".xlsx", ".txt", ".jpg", ".HEIC",
                                        ".pages", ".key",  ".xml",  ".csv", ".png", ".zip"};

// Depth 0 stands for a package directly in node_modules or in a scope, depth 1 for one nested in
// another package. A nested package gets no node_modules of its own, which ends the recursion
// after one level.
Node javaScriptPackage(Dice& dice, const std::string& name, int depth) {
    Node package = Node::folder(name);
    package.add(Node::file("package.json"));
    package.add(Node::file("README.md"));
    package.add(Node::file(dice.pick(licenceFiles)));
    if (dice.chance(0.5)) package.add(Node::file("CHANGELOG.md"));
    package.add(Node::file("index.js"));
    package.add(Node::file("index.d.ts"));
    Node& lib = package.add(Node::folder(dice.chance(0.5) ? "lib" : "src"));
    for (int i = dice.between(4, 28); i > 0; --i) {
        // In about three of ten cases the counter goes into the name, as in parser-7.d.ts. Without
        // it a name can come up twice in the folder, and each copy still becomes an entry of its
        // own.
        const std::string variant = dice.chance(0.3) ? concat("-", std::to_string(i)) : "";
        lib.add(Node::file(concat(dice.pick(moduleStems), variant, dice.pick(scriptExtensions))));
    }
    if (dice.chance(0.6)) {
        Node& dist = package.add(Node::folder("dist"));
        for (const char* file : {"index.cjs", "index.mjs", "bundle.min.js", "bundle.min.js.map", "index.esm.js"}) {
            dist.add(Node::file(file));
        }
        // The hex digits follow the extension, as in main.js-3fa9c01b, so the name contains .js
        // without ending in it.
        if (dice.chance(0.2)) dist.add(Node::file(concat("main.js-", dice.hex(8))));
        if (dice.chance(0.2)) dist.add(Node::file("index.js.LICENSE.txt"));
    }
    if (dice.chance(0.15)) {
        Node& fixtures = package.add(Node::folder("test"));
        for (const char* file : {"fixture.xml", "server.crt", "server.key", "auth.test.js", "tokens.json"}) {
            fixtures.add(Node::file(file));
        }
    }
    // The depth is tested first, so a nested package uses up no draw here.
    if (depth == 0 && dice.chance(0.25)) {
        Node& nested = package.add(Node::folder("node_modules"));
        for (int i = dice.between(1, 3); i > 0; --i) nested.add(javaScriptPackage(dice, dice.pick(packageNames), 1));
    }
    return package;
}

Node nodeModules(Dice& dice) {
    Node modules = Node::folder("node_modules");
    Node& bin = modules.add(Node::folder(".bin"));
    for (const char* tool : {"tsc", "eslint", "prettier", "vite", "esbuild", "semver"}) bin.add(Node::file(tool));
    modules.add(Node::file(".package-lock.json"));
    std::map<std::string, int> used;
    for (int i = dice.between(40, 120); i > 0; --i) {
        std::string name = dice.pick(packageNames);
        // With up to 120 draws from fewer than 50 names, repeats are common. The count is read
        // before it is raised: the first react keeps its name, the second becomes react-1 and the
        // third react-2.
        if (const int seen = used[name]++; seen > 0) name.append("-").append(std::to_string(seen));
        // A repeated scope such as @types-1 still starts with @, so it is filled as a scope too.
        if (name.starts_with('@')) {
            Node& scope = modules.add(Node::folder(name));
            for (int j = dice.between(2, 6); j > 0; --j) scope.add(javaScriptPackage(dice, dice.pick(moduleStems), 0));
        } else {
            modules.add(javaScriptPackage(dice, name, 0));
        }
    }
    return modules;
}

Node pythonEnvironment(Dice& dice) {
    Node venv = Node::folder(".venv");
    venv.add(Node::file("pyvenv.cfg"));
    Node& bin = venv.add(Node::folder("bin"));
    for (const char* tool : {"python", "python3", "pip", "activate", "activate.fish", "uvicorn"})
        bin.add(Node::file(tool));
    // The chain ends at site-packages, and site refers to that deepest folder, not to lib.
    Node& site = venv.add(Node::folder("lib")).add(Node::folder("python3.12")).add(Node::folder("site-packages"));
    // Each listed package appears once, as a .dist-info folder and a code folder. Environments
    // therefore differ in versions and file counts, not in their packages.
    for (const char* package : pythonPackages) {
        const std::string version = std::to_string(dice.between(1, 9)) + "." + std::to_string(dice.between(0, 30));
        Node& info = site.add(Node::folder(std::string(package) + "-" + version + ".dist-info"));
        for (const char* file : {"METADATA", "RECORD", "WHEEL", "INSTALLER", "top_level.txt", "LICENSE"}) {
            info.add(Node::file(file));
        }
        Node& code = site.add(Node::folder(package));
        code.add(Node::file("__init__.py"));
        code.add(Node::file("py.typed"));
        Node& cache = code.add(Node::folder("__pycache__"));
        for (int i = dice.between(3, 25); i > 0; --i) {
            // The counter keeps the stems unique within a package, so auth7.py is matched by one
            // auth7.cpython-312.pyc in the cache folder.
            const std::string stem = dice.pick(moduleStems) + std::to_string(i);
            code.add(Node::file(stem + ".py"));
            cache.add(Node::file(stem + ".cpython-312.pyc"));
        }
        // package is a plain C string, so it is compared as a string_view; == on the pointers
        // would compare addresses.
        if (std::string_view(package) == "certifi") code.add(Node::file("cacert.pem"));
        if (dice.chance(0.3)) code.add(Node::file("_speedups.cpython-312-darwin.so"));
    }
    return venv;
}

// A bundle is an ordinary folder to walk(), so its insides become entries too. derivedData()
// places one among the build products.
Node appBundle(Dice& dice, const std::string& name) {
    Node app = Node::folder(name + ".app");
    Node& contents = app.add(Node::folder("Contents"));
    contents.add(Node::file("Info.plist"));
    contents.add(Node::file("PkgInfo"));
    contents.add(Node::folder("MacOS", {Node::file(name)}));
    Node& resources = contents.add(Node::folder("Resources"));
    for (const char* file : {"Assets.car", "AppIcon.icns", "Localizable.strings", "Credits.rtf"})
        resources.add(Node::file(file));
    Node& storyboard = resources.add(Node::folder("Base.lproj")).add(Node::folder("Main.storyboardc"));
    for (int i = dice.between(3, 12); i > 0; --i)
        storyboard.add(Node::file(concat("UIViewController-", dice.hex(10), ".nib")));
    contents.add(Node::folder("_CodeSignature", {Node::file("CodeResources")}));
    Node& framework = contents.add(Node::folder("Frameworks")).add(Node::folder("Sparkle.framework"));
    Node& version = framework.add(Node::folder("Versions")).add(Node::folder("B"));
    version.add(Node::file("Sparkle"));
    version.add(Node::folder("Resources", {Node::file("Info.plist"), Node::file("SUStatus.nib")}));
    return app;
}

Node derivedData(Dice& dice) {
    Node derived = Node::folder("DerivedData");
    // Drawn once and reused, so that the folder, the objects and the app of one tree carry the
    // same name, for example MixerApp.
    const std::string project = dice.pick(swiftStems) + "App";
    Node& build = derived.add(Node::folder(project + "-" + dice.hex(28))).add(Node::folder("Build"));
    Node& objects = build.add(Node::folder("Intermediates.noindex"))
                        .add(Node::folder(project + ".build"))
                        .add(Node::folder("Debug"))
                        .add(Node::folder(project + ".build"))
                        .add(Node::folder("Objects-normal"))
                        .add(Node::folder("arm64"));
    // Five files for each stem make 400 to 2,000 entries, so this loop largely decides how big a
    // tree of build output gets.
    for (int i = dice.between(80, 400); i > 0; --i) {
        const std::string stem = dice.pick(swiftStems) + std::to_string(i);
        for (const char* extension : {".o", ".d", ".dia", ".swiftdeps", ".swiftconstvalues"}) {
            objects.add(Node::file(stem + extension));
        }
    }
    objects.add(Node::file(project + ".swiftmodule"));
    objects.add(Node::file(project + "-OutputFileMap.json"));
    Node& products = build.add(Node::folder("Products")).add(Node::folder("Debug"));
    products.add(appBundle(dice, project));
    products.add(Node::file(project + ".app.xcent.der"));
    products.add(Node::file(project + ".swiftmodule"));
    Node& cache = derived.add(Node::folder("ModuleCache.noindex")).add(Node::folder(dice.hex(13)));
    for (int i = dice.between(30, 120); i > 0; --i)
        cache.add(Node::file(dice.pick(swiftStems) + "-" + dice.hex(12) + ".pcm"));
    Node& index = derived.add(Node::folder("Index.noindex")).add(Node::folder("DataStore")).add(Node::folder("v5"));
    Node& records = index.add(Node::folder("records"));
    for (int i = dice.between(20, 80); i > 0; --i) {
        // Two buckets may draw the same two digits. They stay separate nodes, each with its own
        // files and its own context.
        Node& bucket = records.add(Node::folder(dice.hex(2)));
        for (int j = dice.between(1, 6); j > 0; --j)
            bucket.add(Node::file(dice.pick(swiftStems) + ".swift-" + dice.hex(13)));
    }
    return derived;
}

// number comes from the caller's countdown and keeps the song names distinct within one music
// folder.
Node cubaseProject(Dice& dice, int number) {
    const std::string song = concat("Song ", std::to_string(number));
    Node project = Node::folder(song);
    project.add(Node::file(song + ".cpr"));
    project.add(Node::file(song + ".bak"));
    project.add(Node::file(song + "-01.bak"));
    Node& audio = project.add(Node::folder("Audio"));
    for (int i = dice.between(20, 160); i > 0; --i) {
        audio.add(Node::file(dice.pick(trackNames) + "_" + std::to_string(i) + ".wav"));
    }
    project.add(Node::folder("Edits", {Node::file("Vocal_Edit_01.wav")}));
    Node& images = project.add(Node::folder("Images"));
    for (int i = dice.between(5, 40); i > 0; --i)
        images.add(Node::file(dice.pick(trackNames) + "_" + std::to_string(i) + ".csh"));
    project.add(Node::folder("Mixdown", {Node::file(song + ".mp3"), Node::file(song + " master.wav")}));
    // An empty folder still gives an entry and a context; walk() then finds no children in it.
    project.add(Node::folder("Track Pictures"));
    return project;
}

// A Cubase song keeps its project file beside the audio, but here the project is itself a folder,
// such as Idea 3.logicx, with the recordings inside. Its files are reached through the context of
// that folder and of those between.
Node logicProject(Dice& dice, int number) {
    const std::string song = concat("Idea ", std::to_string(number));
    Node folder = Node::folder(song);
    Node& bundle = folder.add(Node::folder(song + ".logicx"));
    Node& alternative = bundle.add(Node::folder("Alternatives")).add(Node::folder("000"));
    for (const char* file : {"ProjectData", "MetaData.plist", "DisplayState.plist", "WindowImage.jpg"}) {
        alternative.add(Node::file(file));
    }
    Node& undo = alternative.add(Node::folder("Undo Data.nosync"));
    for (int i = dice.between(5, 40); i > 0; --i) undo.add(Node::file(concat("Undo", std::to_string(i), ".bin")));
    Node& media = bundle.add(Node::folder("Media")).add(Node::folder("Audio Files"));
    for (int i = dice.between(10, 80); i > 0; --i)
        media.add(Node::file(dice.pick(trackNames) + "#" + std::to_string(i) + ".aif"));
    bundle.add(Node::folder("Resources", {Node::file("ProjectInformation.plist")}));
    return folder;
}

Node abletonProject(Dice& dice, int number) {
    // The suffix belongs to the folder and not to the set file, whose name is therefore put
    // together anew: Sketch 2 Project holds Sketch 2.als.
    const std::string song = concat("Sketch ", std::to_string(number), " Project");
    Node project = Node::folder(song);
    project.add(Node::file(concat("Sketch ", std::to_string(number), ".als")));
    project.add(Node::folder("Ableton Project Info", {Node::file("Project8_1.cfg"), Node::file("AProject.ico")}));
    Node& samples = project.add(Node::folder("Samples"));
    Node& recorded = samples.add(Node::folder("Recorded"));
    for (int i = dice.between(10, 60); i > 0; --i)
        recorded.add(Node::file(std::to_string(i) + "-Audio " + std::to_string(i) + ".aif"));
    Node& processed = samples.add(Node::folder("Processed")).add(Node::folder("Consolidate"));
    for (int i = dice.between(5, 30); i > 0; --i)
        processed.add(Node::file(dice.pick(trackNames) + " [" + std::to_string(i) + "].wav"));
    project.add(Node::folder("Backup", {Node::file("Sketch [2024-03-01 101500].als")}));
    return project;
}

// Cubase and Logic projects get a parent folder each, while the Ableton ones lie directly in
// Music. With 3 to 8 of each, a tree has 9 to 24 projects.
Node musicFolder(Dice& dice) {
    Node music = Node::folder("Music");
    Node& cubase = music.add(Node::folder("Cubase Projects"));
    for (int i = dice.between(3, 8); i > 0; --i) cubase.add(cubaseProject(dice, i));
    Node& logic = music.add(Node::folder("Logic"));
    for (int i = dice.between(3, 8); i > 0; --i) logic.add(logicProject(dice, i));
    for (int i = dice.between(3, 8); i > 0; --i) music.add(abletonProject(dice, i));
    Node& bounces = music.add(Node::folder("Bounces"));
    for (int i = dice.between(10, 40); i > 0; --i)
        bounces.add(Node::file(concat("Bounce ", std::to_string(i), ".m4a")));
    return music;
}

// extension brings its own dot, as in .vst3, and goes on the bundle folder but not on the binary
// inside MacOS. The contents are built the same way for either format.
Node pluginBundle(Dice& dice, const std::string& name, const std::string& extension) {
    Node bundle = Node::folder(name + extension);
    Node& contents = bundle.add(Node::folder("Contents"));
    contents.add(Node::file("Info.plist"));
    contents.add(Node::file("PkgInfo"));
    contents.add(Node::folder("MacOS", {Node::file(name)}));
    contents.add(Node::folder("_CodeSignature", {Node::file("CodeResources")}));
    Node& resources = contents.add(Node::folder("Resources"));
    for (int i = dice.between(20, 200); i > 0; --i) {
        resources.add(Node::file((dice.chance(0.5) ? "knob_" : "background_") + std::to_string(i) +
                                 (dice.chance(0.8) ? ".png" : ".svg")));
    }
    for (const char* file : {"moduleinfo.json", "Manual.pdf", "license.txt", "Roboto-Regular.ttf", "skin.xml"}) {
        resources.add(Node::file(file));
    }
    if (dice.chance(0.3)) resources.add(Node::file("activation.dat"));
    Node& presets = resources.add(Node::folder("Presets")).add(Node::folder("Factory"));
    for (int i = dice.between(10, 120); i > 0; --i)
        presets.add(Node::file(dice.pick(trackNames) + " " + std::to_string(i) + ".vstpreset"));
    return bundle;
}

Node sourceRepository(Dice& dice) {
    Node repository = Node::folder(dice.pick(swiftStems) + "-repo");
    for (const char* file : {"README.md", "Package.swift", "Package.resolved", ".gitignore", "LICENSE"}) {
        repository.add(Node::file(file));
    }
    if (dice.chance(0.3)) repository.add(Node::file(".env"));
    Node& sources = repository.add(Node::folder("Sources")).add(Node::folder("Core"));
    for (int i = dice.between(20, 120); i > 0; --i)
        sources.add(Node::file(dice.pick(swiftStems) + std::to_string(i) + ".swift"));
    Node& tests = repository.add(Node::folder("Tests")).add(Node::folder("CoreTests"));
    for (int i = dice.between(10, 60); i > 0; --i)
        tests.add(Node::file(dice.pick(swiftStems) + std::to_string(i) + "Tests.swift"));
    Node& git = repository.add(Node::folder(".git"));
    for (const char* file : {"HEAD", "config", "description", "index", "packed-refs"}) git.add(Node::file(file));
    Node& objects = git.add(Node::folder("objects"));
    // Follows Git's layout for loose objects, where a name of 40 hex digits is split into a folder
    // of 2 and a file of 38. The digits are random and belong to no content.
    for (int i = dice.between(60, 256); i > 0; --i) {
        Node& bucket = objects.add(Node::folder(dice.hex(2)));
        for (int j = dice.between(1, 8); j > 0; --j) bucket.add(Node::file(dice.hex(38)));
    }
    git.add(Node::folder("refs", {Node::folder("heads", {Node::file("main")}), Node::folder("tags")}));
    return repository;
}

// Eight folders of six years with 5 to 40 files each give 240 to 1,920 files, plus 56 folders.
Node documentsFolder(Dice& dice) {
    Node documents = Node::folder("Documents");
    for (const char* name : documentFolders) {
        Node& folder = documents.add(Node::folder(name));
        for (int year = 2019; year <= 2024; ++year) {
            Node& inner = folder.add(Node::folder(std::to_string(year)));
            for (int i = dice.between(5, 40); i > 0; --i) {
                inner.add(Node::file(std::string(name) + " " + std::to_string(i) + dice.pick(documentExtensions)));
            }
        }
    }
    return documents;
}

}  // namespace

// The shares add up to 1, so the mix reaches about targetCount entries and usually more, because
// trees are added whole and never cut off at a goal. The kinds draw from the same dice, so their
// order is part of what a seed yields.
WalkEntryMix::WalkEntryMix(const ProtectionEngine& engine, std::size_t targetCount, unsigned seed) {
    Dice dice(seed);
    // The share of each kind of tree in the walks of a scan.
    const std::vector<std::pair<TreeKind, double>> shares{
        {TreeKind::dependencyTree, 0.35}, {TreeKind::buildOutput, 0.20}, {TreeKind::musicProject, 0.15},
        {TreeKind::pluginBundle, 0.10},   {TreeKind::sourceCode, 0.15},  {TreeKind::documents, 0.05},
    };
    // Leaves a tenth of room for the last tree of each kind, which may overshoot its goal. This is
    // an estimate and not a limit.
    entries_.reserve(targetCount + targetCount / 10);
    const std::string homePath(home);
    for (const auto& [kind, share] : shares) {
        // Counted from the entries present now, so an earlier overshoot takes nothing from this
        // kind. With a target of 10,000 and 3,900 entries so far, a share of 0.20 sets the goal at
        // 5,900.
        const auto goal = entries_.size() + static_cast<std::size_t>(static_cast<double>(targetCount) * share);
        // Ends because the builders return folders with children, so a round adds entries. If the
        // share rounds down to nothing, no tree of the kind is built.
        for (int round = 0; entries_.size() < goal; ++round) {
            // The round keeps the trees of one kind apart: kind value 2 in round 0 gives
            // /Users/bench/Work/2-0. The keep list in EntryVerdictBenchmark.cpp has paths of this
            // form.
            const std::string folder =
                homePath + "/Work/" + std::to_string(static_cast<int>(kind)) + "-" + std::to_string(round);
            switch (kind) {
                case TreeKind::dependencyTree:
                    // Rounds 0 and 1 build node_modules, round 2 a Python environment, and so on
                    // in threes. If the goal is reached within two rounds, the mix has no Python
                    // environment.
                    if (round % 3 == 2) {
                        addRoot(engine, pythonEnvironment(dice), folder, ContentRole::dependencyTree, kind);
                    } else {
                        addRoot(engine, nodeModules(dice), folder, ContentRole::dependencyTree, kind);
                    }
                    break;
                case TreeKind::buildOutput:
                    // Placed under the home's Library instead of Work, which gives paths such as
                    // Library/Developer/Xcode/0/DerivedData.
                    addRoot(engine, derivedData(dice), homePath + "/Library/Developer/Xcode/" + std::to_string(round),
                            ContentRole::buildOutput, kind);
                    break;
                case TreeKind::musicProject:
                    addRoot(engine, musicFolder(dice), folder, ContentRole::generic, kind);
                    break;
                case TreeKind::pluginBundle:
                    // Lies outside the home, in the system-wide Library. Even rounds give a
                    // .component and odd ones a .vst3, so a single round has no .vst3.
                    addRoot(engine,
                            pluginBundle(dice, dice.pick(vendors) + " " + dice.pick(pluginNames),
                                         round % 2 ? ".vst3" : ".component"),
                            concat("/Library/Audio/Plug-Ins/", std::to_string(round)), ContentRole::pluginBundle, kind);
                    break;
                case TreeKind::sourceCode:
                    addRoot(engine, sourceRepository(dice), folder, ContentRole::generic, kind);
                    break;
                case TreeKind::documents:
                    addRoot(engine, documentsFolder(dice), folder, ContentRole::generic, kind);
                    break;
            }
        }
    }
}

// Makes one policy for the root's path and role, which then serves the whole tree. The root gets a
// context but no entry of its own, so the entries start with its children.
void WalkEntryMix::addRoot(const ProtectionEngine& engine, const Node& root, const std::string& parentPath,
                           ContentRole role, TreeKind kind) {
    const std::string path = parentPath + "/" + root.name;
    const DescendantPolicy& policy = policies_.emplace_back(engine.descendantPolicy(path, role, {}));
    // The walk lists no entries for the root's own context.
    const DirectoryContext& context = contexts_.emplace_back(policy.rootContext({}));
    walk(root, path, policy, context, kind);
}

// Goes depth first: a folder's entry comes before those of its contents, and its next sibling
// after them. The context passed in belongs to the folder being listed and is shared by its
// children.
void WalkEntryMix::walk(const Node& folder, const std::string& path, const DescendantPolicy& policy,
                        const DirectoryContext& context, TreeKind kind) {
    for (const Node& child : folder.children) {
        std::string childPath = path + "/" + child.name;
        // The entry gets the context of the folder it lies in, also when it is a folder itself.
        // Its address is stored, so growing contexts_ must leave earlier elements in place.
        entries_.push_back(WalkEntry{childPath, child.name, child.isDirectory, &policy, &context, kind});
        if (child.isDirectory) {
            // A subfolder's context is built from the names of its children and the context above
            // it, so it has to exist before the recursion lists those children.
            const DirectoryContext& childContext =
                contexts_.emplace_back(policy.context(childPath, child.name, child.childNames(), context));
            walk(child, childPath, policy, childContext, kind);
        }
    }
}

}  // namespace qm::bench
