#!/usr/bin/env bash
# Cross-builds the Windows halves of the rooms below the interface (base, platform, engine,
# remote, model, the painting layer with its GDI rasteriser) and their tests with MinGW-w64, and
# runs the tests under Wine, in a Wine prefix of their own under the build folder. Fails on any
# failing test and on a test program that ends without GoogleTest's closing lines (a crash).
#
# Tests that need git, curl or a window are built and left out of this run by the filters below:
# under Wine a Linux program started from a Windows one gets none of its pipes, so neither the
# installed git nor curl can serve them. So are the POSIX forms of tests whose Windows forms are
# the *_win32_test.cpp beside them.
#
# Usage: scripts/test-windows.sh [build-dir]   (QUORVANE_BUILD_JOBS: parallel jobs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
jobs=${QUORVANE_BUILD_JOBS:-$(nproc)}
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
for tool in x86_64-w64-mingw32-g++-posix "$wine" cmake ninja; do
  if ! command -v "$tool" >/dev/null; then
    echo "test-windows: $tool not found (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DQUORVANE_WINDOWS_TESTS=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 -DCMAKE_C_FLAGS_RELEASE=-O2 \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=${QUORVANE_WERROR:-OFF} >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$jobs"

# A prefix of the build's own; no Mono or Gecko installer on its first start.
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bin=$build/tests/windows
logs=$build/logs
mkdir -p "$logs"

# program | tests left out (a GoogleTest filter) | why
runs=(
  "test_base|NormalizePath.IsLexical:Paths.DisplayName|POSIX path forms"
  "test_platform|Files.ReadsFilesWhoseSizeIsUnknownOrWrong:Files.FailuresCarryTheSystemsMessage:Files.ErrorTextsArePortuguese:Files.OpenedStreamsAreNotInheritedByChildren:KnownFolders.XdgFoldersWithTheHomeFolderBehind:FileWatcher.WatchesFoldersThatAppearLater|POSIX forms (a shell, /proc, errno numbers, XDG folders, one watch per folder)"
  "test_platform|FileWatcher.ReportsChangesInTheTreeByKind:FileWatcher.FollowsFoldersMovedInAndOutOfTheTree|Wine: its recursive folder watch misses changes in folders that were there when the watch began"
  "test_platform|FileWatcher.ReportsARescanOfTheRootWhenTheSystemLosesEvents|POSIX form (the inotify queue limit)"
  "test_engine|ArgsWithGit.*:MenuArgsWithGit.*:TagArgsWithGit.*:BackgroundFetch.*:Watcher.*:ByteNames.*:ReadGitIdentity.*:CommitDetails.*:WorkingCopyDiffs.*:DiffRun.*:FileLog.*:GitRepoFixture.*:LoadGraphLog.*:ReadLastCommitMessage.*:SearchLog.*:AwaitCommand.*:GitJob.*:RepoOverview.*:ApplyPatch.*:ListRemoteBranchesWithoutHead.*:LoadRefs.*:BuildSnapshot.*:BuildNextPage.*:RunRepoLoadThread.*:FindToplevel.*:ReadGitConfig.*:RunGit.*:RunGitCut.*:RunGitViaFile.*:LoadStatus.*:ReadMergeHeads.*:ReadMergeMessage.*:ReadOperationState.*:DiffArgs.UsersNoPrefixSettingDoesNotChangeThePaths:BuildGraphLogArgs.*:ParseCommitLines.ReadsRealGitOutput:ArgsSettings.GitFlowWithGit:Modes/PartialPatch.*|git"
  "test_engine|Args.StageSplitsByExistence|Wine: no symbolic links to folders"
  "test_model|StatusSelection.FollowsAFileFromTheStagedToTheUnstagedList:RepoTab.FirstLoadSelectsHeadAndScrolls:RepoTab.PendingDetailsYieldToANewerSelection:RepoTab.ReloadsDuringALoadCollapseIntoOne:RepoTab.FailedLoadKeepsTheOldSnapshot:RepoTab.RepositoryWithoutCommits:NewTab.RepositoryFolders:DialogConstructors.IgnoreCandidateMatchesOnlyItsFile:DialogConstructors.GitFlowDefaultsAndConfiguration:DialogConstructors.RepositorySettingsReadTheRepositoryOwnIdentity:DialogConstructors.OptionsReadTheGlobalIdentity|git"
  "test_model|Bookmarks.AddingKeepsOnePerPathAndTheNameOrder:ConfigDefaults.*:NewTab.DestinationAndNameFollowTheSourceUntilTheDestinationIsEdited|POSIX path forms"
  "test_remote|TokenStore.StoreKeepsReadsBackAndErases:TokenStore.WithoutAHelperApproveReportsThatNothingWasKept:TokenStore.RunsWithoutPromptsInTheTemporaryFolder:TokenStore.HelperAnswers:TokenStore.RejectWithoutAStoredSecretOnlyLooksItUp:TokenStore.ResolvingTheTokenOfARequest:ChildInput.GitCredentialThatDoesNotReadItsInput|git"
  "test_remote|Listing.FurtherPagesAndOrder:Listing.ResponsesThatEndAPage:Listing.BitbucketWithoutAWorkspaceListsEveryWorkspaceInTurn:Listing.PublicGitHubNamesAreCheckedBeforeAnyRequest:Listing.OwnerLists:ListingCacheTest.*:AccountCheck.*:HostingApi.*:HttpsHostingTest.*:ChildInput.CurlThatDoesNotReadItsInput|curl"
  "test_remote|Account.CheckedCloneAddresses|libcurl's URL reader"
  "test_paint|WindowsGdi.ClearTypeGivesPerChannelCoverage|Wine: its GDI draws no subpixel coverage"
)

# Every row of one program joins into one filter.
declare -A left_out
order=()
for row in "${runs[@]}"; do
  IFS='|' read -r program filter _ <<<"$row"
  [ -n "${left_out[$program]+set}" ] || order+=("$program")
  if [ -n "$filter" ]; then
    left_out[$program]=${left_out[$program]:+${left_out[$program]}:}$filter
  else
    left_out[$program]=${left_out[$program]:-}
  fi
done

passed=0
failed=0
broken=0
for program in "${order[@]}"; do
  log=$logs/$program.log
  filter='*'
  [ -z "${left_out[$program]}" ] || filter="*-${left_out[$program]}"
  status=0
  (cd "$bin" && timeout 900 "$wine" "$program.exe" --gtest_filter="$filter") >"$log" 2>&1 || status=$?
  ran=$(grep -aoE '^\[  PASSED  \] [0-9]+' "$log" | grep -oE '[0-9]+$' || true)
  failures=$(grep -acE '^\[  FAILED  \] .* \([0-9]+ ms\)' "$log" || true)
  passed=$((passed + ${ran:-0}))
  if [ "$status" -ne 0 ] || [ -z "$ran" ] || [ "$failures" -gt 0 ]; then
    broken=$((broken + 1))
    failed=$((failed + (failures > 0 ? failures : 1)))
    echo "FAILED: $program (exit $status; log $log)"
    grep -aE '^\[  FAILED  \]|Failure|Unhandled' "$log" | head -40 || true
  else
    echo "ok: $program"
  fi
done
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
"$wineserver" -k 2>/dev/null || true
echo "test-windows: $passed passed, $failed failed"
[ "$broken" -eq 0 ]
