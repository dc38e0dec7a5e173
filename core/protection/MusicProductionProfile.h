#pragma once

#include <array>
#include <string_view>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/ProtectionProfile.h"

namespace qm {

// The built-in protection profile "Music Production": the rules that keep music content, audio
// plug-ins, source video, device backups, credentials, AI assistant data, one project's builder
// resources, a few named files and the system's own data stores out of every cleanup. Nothing is
// read from a file; the profile is rebuilt identically for a home folder whenever it is needed.
// The lists below are constants, in stored order, readable from any thread; every extension and
// word in them is lower case unless it says otherwise.
struct MusicProductionProfile {
    MusicProductionProfile() = delete;

    static constexpr std::string_view name = "Music Production";

    // The rules the plug-in rules name when they lift the protection a bundle's own folder,
    // extension or vendor folders would give it.
    static constexpr std::string_view pluginExtensionRuleID = "MP-plugin-ext";
    static constexpr std::string_view vendorNamesRuleID = "MP-folder-names";
    static constexpr std::string_view userAudioFolderRuleID = "MP-home:Library/Audio";
    static constexpr std::string_view systemAudioFolderRuleID = "MP-system:/Library/Audio";
    static constexpr std::string_view systemAvidFolderRuleID = "MP-system:/Library/Application Support/Avid";

    // The profile's 115 rules for a home folder, in their fixed order; one trailing "/" of `home`
    // is dropped. Every rule is enabled but "MP-archive-hints"; none is user-defined.
    static ProtectionProfile profile(std::string_view home);

    // Whether a file name looks like an archive or disk image of music content: its lower-cased
    // extension is an archive or container extension and the lower-cased name contains one of
    // the music archive hints anywhere ("kit" in "toolkit.dmg" counts).
    static bool archiveLooksMusicRelated(std::string_view fileName);

    // The text to show for a profile's name: the catalog entry for exactly "Music Production",
    // any other name unchanged.
    static LocalizedMessage displayName(const ProtectionProfile& profile);

    // --- The lists of the profile's rules ---

    // Audio recordings, samples and stems.
    static constexpr std::array<std::string_view, 32> audioExtensions{
        "wav",  "wave", "aif", "aiff", "aifc", "flac", "mp3", "m4a", "aac", "ogg", "oga",
        "opus", "caf",  "wma", "w64",  "rf64", "bwf",  "sd2", "dsd", "dsf", "dff", "ape",
        "alac", "ac3",  "mp2", "amr",  "au",   "snd",  "voc", "mpc", "tta", "wv",
    };

    // Sound library and instrument content.
    static constexpr std::array<std::string_view, 44> sampleLibraryExtensions{
        "nki",  "nkm",  "nkx", "nkc",  "nkr", "nkb",      "nkp",  "nkis", "nicnt",     "ncw",    "ksd",
        "nksf", "nksn", "nkt", "nbkt", "obw", "vstsound", "nxs",  "nxp",  "ascf",      "sf2",    "sf3",
        "sfz",  "exs",  "rx2", "rex",  "rcy", "hsb",      "uvip", "ufs",  "wavetable", "halion", "ens",
        "ksp",  "gig",  "kmp", "ksc",  "akp", "mtp",      "spf",  "ovp",  "pst",       "multi",  "nmsv",
    };

    // Presets, patches and MIDI files.
    static constexpr std::array<std::string_view, 40> presetExtensions{
        "fxp",       "fxb",      "vstpreset",   "aupreset", "h2p",         "adg",          "adv",  "alp",
        "ablbundle", "bwpreset", "fst",         "vital",    "vitalbank",   "serumpreset",  "spf",  "nmsv",
        "massive",   "mkp",      "phasepreset", "fxpreset", "tfx",         "sylenth1",     "fnp",  "pch",
        "syx",       "mid",      "midi",        "kar",      "patch",       "tun",          "scl",  "scala",
        "kbm",       "npr",      "cpr",         "bak",      "trackpreset", "trackpresets", "psd1", "psd2",
    };

    // DAW projects and sessions; the walk verdicts also read this list.
    static constexpr std::array<std::string_view, 38> dawProjectExtensions{
        "cpr",    "npr", "logicx",  "band",   "als",           "alc", "flp",  "ptx",    "ptf",        "pts",
        "ptxt",   "rpp", "rpp-bak", "song",   "bwproject",     "aup", "aup3", "sesx",   "dawproject", "cwp",
        "reason", "rns", "amxd",    "maxpat", "tracktionedit", "gp",  "gpx",  "gp5",    "musx",       "sib",
        "mscz",   "omf", "aaf",     "xml",    "ardour",        "zrw", "proj", "studio",
    };

    // Audio plug-in bundles; the plug-in rules read this list as their bundle extensions.
    static constexpr std::array<std::string_view, 8> pluginExtensions{
        "vst", "vst3", "component", "aaxplugin", "clap", "dpm", "rta", "au",
    };

    // Words naming music tools, vendors and libraries ("izotope" stands twice; the set holds it
    // once). The walk verdicts also read this list.
    static constexpr std::array<std::string_view, 102> musicFolderNames{
        "sample pack",
        "sample packs",
        "samples",
        "sample library",
        "sound library",
        "soundbank",
        "sound bank",
        "soundbanks",
        "presets",
        "preset",
        "stems",
        "loops",
        "midi files",
        "midi packs",
        "drum kit",
        "drumkit",
        "drum kits",
        "expansions",
        "cubase projects",
        "logic projects",
        "ableton projects",
        "pro tools",
        "music production",
        "music downloads",
        "native instruments",
        "kontakt",
        "komplete",
        "maschine",
        "battery",
        "massive",
        "steinberg",
        "halion",
        "superior drummer",
        "toontrack",
        "ujam",
        "universal audio",
        "uad",
        "izotope",
        "refx",
        "nexus",
        "ample sound",
        "spitfire",
        "arturia",
        "spectrasonics",
        "omnisphere",
        "keyscape",
        "trilian",
        "waves audio",
        "wavesaudio",
        "fabfilter",
        "xfer",
        "serum",
        "soundtoys",
        "plugin alliance",
        "dreamtonics",
        "synthesizer v",
        "cableguys",
        "celemony",
        "melodyne",
        "sonarworks",
        "splice",
        "loopmasters",
        "cymatics",
        "audiotent",
        "u-he",
        "kilohearts",
        "slate digital",
        "antares",
        "auto-tune",
        "eastwest",
        "heavyocity",
        "soundiron",
        "8dio",
        "orchestral tools",
        "vienna symphonic",
        "best service",
        "ik multimedia",
        "positive grid",
        "neural dsp",
        "roland cloud",
        "nbpl",
        "audio units",
        "vst3 presets",
        "vst presets",
        "backup center",
        "music library",
        "garageband",
        "logic pro",
        "cubase",
        "nuendo",
        "bitwig",
        "reaper",
        "studio one",
        "presonus",
        "fl studio",
        "image-line",
        "ableton",
        "avid",
        "protools",
        "izotope",
        "sylenth",
        "vital",
    };

    // Original video media.
    static constexpr std::array<std::string_view, 16> videoExtensions{
        "mov", "mp4",  "m4v", "mxf",  "braw", "r3d", "avi",  "mkv",
        "mts", "m2ts", "mpg", "mpeg", "webm", "dv",  "hevc", "prores",
    };

    // Motion templates.
    static constexpr std::array<std::string_view, 6> motionTemplateExtensions{
        "moti", "moef", "motr", "motn", "moapp", "molayout",
    };

    // Credential, key, certificate and license files.
    static constexpr std::array<std::string_view, 33> credentialExtensions{
        "keychain", "keychain-db", "pem",           "key",           "p12",      "pfx",      "cer",
        "crt",      "der",         "asc",           "gpg",           "pgp",      "kdbx",     "kdb",
        "p8",       "pkcs12",      "p7b",           "jks",           "keystore", "ovpn",     "ppk",
        "1pif",     "1pux",        "agilekeychain", "opvault",       "wallet",   "mnemonic", "lic",
        "license",  "licx",        "ilok",          "authorization", "serial",
    };

    // Names of credential and recovery material, in English and Korean.
    static constexpr std::array<std::string_view, 37> credentialFolderNames{
        "recovery code",
        "recovery codes",
        "recovery-codes",
        "recovery_codes",
        "seed phrase",
        "wallet",
        "keychain",
        "credentials",
        "certificate",
        "certificates",
        "인증서",
        "mtls",
        "private key",
        "private-key",
        "private_key",
        "privatekey",
        "password",
        "passwords",
        "비밀번호",
        "라이선스",
        "라이센스",
        "지갑",
        "복구 코드",
        "복구코드",
        "시드 구문",
        "시드구문",
        "service account",
        "service-account",
        "service_account",
        "licenses",
        "license",
        "licence",
        "ilok",
        ".ssh",
        ".gnupg",
        ".aws",
        "secrets",
    };

    // Words that make an archive's name look music related.
    static constexpr std::array<std::string_view, 25> musicArchiveHints{
        "preset",  "sample", "kit",     "pack",    "loop",  "stem",       "midi",    "bank",    "expansion",
        "library", "drum",   "synth",   "patch",   "vst",   "plugin",     "plug-in", "project", "backup",
        "cubase",  "logic",  "ableton", "kontakt", "serum", "omnisphere", "voice",
    };

    // Archives and, below, containers whose names may suggest music content.
    static constexpr std::array<std::string_view, 14> archiveExtensions{
        "zip", "7z", "rar", "tar", "tgz", "gz", "bz2", "xz", "zst", "lz", "lzma", "iso", "sitx", "sit",
    };
    static constexpr std::array<std::string_view, 5> containerExtensions{
        "dmg", "pkg", "mpkg", "sparseimage", "xip",
    };

    // --- The lists the walk verdicts read ---

    // Extensions that music tools share with code and documents: outside music context they ask
    // for review, not protection.
    static constexpr std::array<std::string_view, 7> ambiguousExtensions{
        "xml", "bak", "patch", "proj", "pch", "psd1", "psd2",
    };

    // An extension of both code and video, ignored inside dependency trees and build output.
    static constexpr std::array<std::string_view, 1> codeOrVideoExtensions{
        "mts",
    };

    // Interface resources of a plug-in bundle, whose names never count as music content.
    static constexpr std::array<std::string_view, 15> interfaceResourceExtensions{
        "nib", "xib", "storyboardc", "png", "jpg", "jpeg",    "tif",         "tiff",
        "gif", "bmp", "icns",        "pdf", "car", "strings", "stringsdict",
    };

    // Words naming music content a user may keep inside a plug-in bundle.
    static constexpr std::array<std::string_view, 36> musicContentNames{
        "sample pack",
        "sample packs",
        "samples",
        "sample library",
        "sound library",
        "soundbank",
        "sound bank",
        "soundbanks",
        "presets",
        "preset",
        "stems",
        "loops",
        "midi files",
        "midi packs",
        "drum kit",
        "drumkit",
        "drum kits",
        "expansions",
        "cubase projects",
        "logic projects",
        "ableton projects",
        "music production",
        "music downloads",
        "backup center",
        "music library",
        "vst3 presets",
        "vst presets",
        "patches",
        "banks",
        "projects",
        "midi",
        "kits",
        "backup",
        "backups",
        "user data",
        "user content",
    };

    // Words naming licence, activation and registration material.
    static constexpr std::array<std::string_view, 32> activationNames{
        "activation",  "activate",    "activated",   "registration",  "register",    "registered", "serial",
        "serials",     "unlock",      "auth",        "authorization", "authorize",   "token",      "tokens",
        "challenge",   "license key", "licence key", "product key",   "keyfile",     "secret",     "secrets",
        "seed",        "recovery",    "private",     "credential",    "credentials", "cert",       "certs",
        "certificate", "keystore",    "password",    "passwords",
    };

    // Source code and build products.
    static constexpr std::array<std::string_view, 107> codeExtensions{
        "py",          "pyc",       "pyo",
        "pyi",         "pyd",       "pyx",
        "pxd",         "pxi",       "pyw",
        "sip",         "js",        "mjs",
        "cjs",         "ts",        "mts",
        "cts",         "tsx",       "jsx",
        "map",         "flow",      "h",
        "hh",          "hpp",       "hxx",
        "inc",         "c",         "cc",
        "cpp",         "cxx",       "m",
        "mm",          "swift",     "swiftinterface",
        "swiftmodule", "swiftdoc",  "swiftsourceinfo",
        "swiftdeps",   "modulemap", "tbd",
        "java",        "class",     "jar",
        "kt",          "kts",       "scala",
        "groovy",      "go",        "rs",
        "rlib",        "rmeta",     "rb",
        "erb",         "php",       "cs",
        "fs",          "lua",       "pl",
        "pm",          "sh",        "bash",
        "zsh",         "fish",      "ps1",
        "bat",         "cmd",       "html",
        "htm",         "css",       "scss",
        "sass",        "less",      "vue",
        "svelte",      "md",        "markdown",
        "rst",         "o",         "a",
        "so",          "dylib",     "dll",
        "wasm",        "pcm",       "d",
        "dia",         "json5",     "proto",
        "thrift",      "graphql",   "gql",
        "el",          "elc",       "ex",
        "exs",         "erl",       "hrl",
        "dart",        "zig",       "nim",
        "jl",          "r",         "sql",
        "svg",         "ttf",       "otf",
        "woff",        "woff2",
    };

    // Downloaded package archives inside dependency trees.
    static constexpr std::array<std::string_view, 9> packageArtifactSuffixes{
        ".bottle_manifest.json",
        ".bottle.json",
        ".bottle.tar.gz",
        ".whl",
        ".crate",
        ".gem",
        ".nupkg",
        ".tgz",
        ".tar.gz",
    };

    // Code bundles: applications, frameworks, extensions and their kin.
    static constexpr std::array<std::string_view, 15> codeBundleExtensions{
        "app",         "framework", "bundle",   "appex",           "xpc",  "plugin", "kext", "axbundle", "mdimporter",
        "qlgenerator", "saver",     "prefpane", "systemextension", "dext", "dsym",
    };

    // Entries that make their folder a package (compared as they are).
    static constexpr std::array<std::string_view, 18> packageManifestNames{
        "package.json", "Cargo.toml",   "Package.swift", "go.mod",           "pyproject.toml", "setup.py",
        "setup.cfg",    "pom.xml",      "build.gradle",  "build.gradle.kts", "composer.json",  "Gemfile",
        "mix.exs",      "pubspec.yaml", "METADATA",      "PKG-INFO",         "WHEEL",          "bower.json",
    };
    static constexpr std::array<std::string_view, 4> packageManifestSuffixes{
        ".gemspec",
        ".podspec",
        ".nuspec",
        ".cabal",
    };

    // Folders of installed dependencies (compared as they are).
    static constexpr std::array<std::string_view, 12> dependencyFolderNames{
        "node_modules", "site-packages", "dist-packages", "bower_components", "jspm_packages", ".pnpm",
        "Pods",         "Carthage",      ".m2",           ".cargo",           ".tox",          ".nox",
    };

    // Folders of build output (compared as they are).
    static constexpr std::array<std::string_view, 13> buildFolderNames{
        "DerivedData",
        ".build",
        "Intermediates.noindex",
        "ModuleCache.noindex",
        "Index.noindex",
        "SourcePackages",
        "CompilationCache.noindex",
        "__pycache__",
        ".gradle",
        ".swiftpm",
        ".mypy_cache",
        ".pytest_cache",
        ".ruff_cache",
    };

    // Licence notices shipped with packages.
    static constexpr std::array<std::string_view, 47> licenseTextNames{
        "license",
        "license.txt",
        "license.md",
        "license.rst",
        "license.markdown",
        "license-mit",
        "license-mit.txt",
        "license-mit.md",
        "license-apache",
        "license-apache.txt",
        "license-apache.md",
        "license-apache-2.0",
        "license-apache-2.0.txt",
        "license.mit",
        "license.apache",
        "license.apache2",
        "license.bsd",
        "license-bsd",
        "license-bsd.txt",
        "licence",
        "licence.txt",
        "licence.md",
        "unlicense",
        "unlicense.txt",
        "copying",
        "copying.txt",
        "copying.md",
        "copying.lesser",
        "copying.lib",
        "notice",
        "notice.txt",
        "notice.md",
        "license_apache",
        "license_mit",
        "license.apache-2.0",
        "licenses",
        "licenses.txt",
        "licenses.md",
        "third-party-license",
        "third-party-licenses",
        "third_party_licenses",
        "third-party-notices",
        "third_party_notices",
        "thirdpartynotices.txt",
        "license-header",
        "license-3rd-party",
        "license-3rd-party.txt",
    };
    static constexpr std::array<std::string_view, 3> licenseBannerSuffixes{
        ".js.license.txt",
        ".mjs.license.txt",
        ".cjs.license.txt",
    };

    // Words that make a licence-like name key material rather than a notice.
    static constexpr std::array<std::string_view, 17> licenseKeyHints{
        "key",      "token",  "secret",     "passw",  "credential", "cert", "private", "seed",     "wallet",
        "recovery", "serial", "activation", "unlock", "auth",       "pem",  "p12",     "keystore",
    };

    // Extensions of licence keys rather than notices.
    static constexpr std::array<std::string_view, 15> licenseKeyExtensions{
        "dat", "lic", "bin", "json", "plist", "xml", "db", "sqlite", "cfg", "conf", "ini", "data", "keys", "der", "pfx",
    };
};

}  // namespace qm
