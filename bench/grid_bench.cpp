// Cost of the base grid's everyday work on a short and a very long table: a full repaint, a one-line
// scroll, a thumb jump to the middle, and the keys Down, PgDn, Ctrl+End and Ctrl+Home, each with the paint
// that follows it. A grid of 10 columns whose cells show their row number, in an 800 x 600 client, with
// 100 rows and with 1,000,000 rows: the long table is to cost no more than 1.2 times the short one, since
// only what shows is painted and scrolling never walks the rows it passes.
//
// The view grid, which stores nothing, is measured the same way with an owner that computes every text
// and attribute from the indices, as a flat table, as a one-root tree whose owner names each row's parent,
// and with a selection of 100,000 rows while merging is on.
//
// Run from the repository root after building the default preset:
//   build/default/bench/grid_bench
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/vcl/Forms.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/Window.h"
#include "rebarscope/controls/TessarGrid.h"
#include "rebarscope/controls/TessarViewGrid.h"

namespace {

using namespace vcl;
using rebarscope::TGridDrawState;
using rebarscope::TTessarDrawGrid;

// A shown form with a grid filling it, on a fresh window system; Setup gives the grid its cells.
template <class G> struct ShownGrid {
    ShownGrid(int32_t Rows, const std::function<void(G*)>& Setup) {
        win32::ResetWindowSystem();
        win32::UseVirtualClock();
        Form = CreateOwned<TForm>(nullptr);
        Form->SetBounds(0, 0, 840, 660);
        Grid = new G(Form.get());
        Grid->SetBorderStyle(bsNone);
        Grid->SetParent(Form.get());
        Grid->SetColCount(10);
        Grid->SetRowCount(Rows);
        Grid->SetBounds(0, 0, 800, 600);
        Setup(Grid);
        Form->Show();
        Grid->SetFocus();
        win32::ProcessMessages();
        // The client without the bars, so that both tables show the same cells.
        Grid->SetClientSize(800, 600);
        win32::ProcessMessages();
    }
    ~ShownGrid() {
        Form.reset();
        win32::ResetWindowSystem();
    }
    ShownGrid(const ShownGrid&) = delete;
    ShownGrid& operator=(const ShownGrid&) = delete;
    void Scroll(WORD Code, WORD Pos = 0) {
        Grid->Perform(WM_VSCROLL, MAKEWPARAM(Code, Pos));
        win32::ProcessMessages();
    }
    void Key(int Vk, bool Ctrl) {
        win32::SetKeyState(VK_CONTROL, Ctrl);
        Grid->Perform(WM_KEYDOWN, static_cast<WPARAM>(Vk));
        win32::SetKeyState(VK_CONTROL, false);
        win32::ProcessMessages();
    }
    TOwnedPtr<TForm> Form;
    G* Grid = nullptr;
};

struct GridWindow : ShownGrid<TTessarDrawGrid> {
    explicit GridWindow(int32_t Rows)
        : ShownGrid(Rows, [](TTessarDrawGrid* G) {
              G->OnDrawCell = [](TObject*, TCanvas* C, int32_t, int32_t R, TRect Rect, TGridDrawState,
                                 bool& Handled) {
                  C->TextRect(Rect, Rect.Left + 2, Rect.Top + 2, std::to_string(R));
                  Handled = true;
              };
          }) {}
    void Home() {
        Grid->SetRow(1);
        Scroll(SB_TOP);
    }
};

void Args(benchmark::internal::Benchmark* B) {
    B->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);
}

void BM_FullRepaint(benchmark::State& State) {
    GridWindow W(static_cast<int32_t>(State.range(0)));
    for (auto _ : State) {
        W.Grid->Invalidate();
        win32::ProcessMessages();
    }
}
BENCHMARK(BM_FullRepaint)->Apply(Args);

// Each case starts from its own position, set outside the timed region.
template <typename Prepare, typename Act> void Timed(benchmark::State& State, Prepare P, Act A) {
    GridWindow W(static_cast<int32_t>(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        P(W);
        State.ResumeTiming();
        A(W);
    }
}

void BM_LineScroll(benchmark::State& State) {
    Timed(
        State, [](GridWindow& W) { W.Home(); }, [](GridWindow& W) { W.Scroll(SB_LINEDOWN); });
}
BENCHMARK(BM_LineScroll)->Apply(Args);

void BM_ThumbToMiddle(benchmark::State& State) {
    Timed(
        State, [](GridWindow& W) { W.Home(); }, [](GridWindow& W) { W.Scroll(SB_THUMBPOSITION, 64); });
}
BENCHMARK(BM_ThumbToMiddle)->Apply(Args);

void BM_KeyDown(benchmark::State& State) {
    // From the last fully shown row, so that the key scrolls by one line.
    Timed(
        State,
        [](GridWindow& W) {
            W.Home();
            W.Grid->SetRow(W.Grid->VisibleRowCount());
            win32::ProcessMessages();
        },
        [](GridWindow& W) { W.Key(VK_DOWN, false); });
}
BENCHMARK(BM_KeyDown)->Apply(Args);

void BM_KeyPgDn(benchmark::State& State) {
    Timed(
        State, [](GridWindow& W) { W.Home(); }, [](GridWindow& W) { W.Key(VK_NEXT, false); });
}
BENCHMARK(BM_KeyPgDn)->Apply(Args);

void BM_KeyCtrlEnd(benchmark::State& State) {
    Timed(
        State, [](GridWindow& W) { W.Home(); }, [](GridWindow& W) { W.Key(VK_END, true); });
}
BENCHMARK(BM_KeyCtrlEnd)->Apply(Args);

void BM_KeyCtrlHome(benchmark::State& State) {
    Timed(
        State, [](GridWindow& W) { W.Key(VK_END, true); }, [](GridWindow& W) { W.Key(VK_HOME, true); });
}
BENCHMARK(BM_KeyCtrlHome)->Apply(Args);

// ---- The view grid ----------------------------------------------------------------------------------------
using rebarscope::TCellAttributes;
using rebarscope::TCellAttrInfo;
using rebarscope::TTessarViewGrid;

enum ViewKind { vkFlat = 0, vkTree = 1, vkSelected = 2 };

struct ViewGridWindow : ShownGrid<TTessarViewGrid> {
    ViewGridWindow(int32_t Rows, ViewKind Kind)
        : ShownGrid(Rows, [Kind](TTessarViewGrid* G) {
              for (int32_t c = 0; c < 10; ++c)
                  G->SetColWidths(c, 64);
              // Nothing is stored: every answer comes from the indices.
              G->OnQueryCellValue = [](TObject*, int32_t C, int32_t R, std::string& V) {
                  V = std::to_string(R) + "." + std::to_string(C);
              };
              G->OnQueryCellAttribute = [](TObject*, int32_t, int32_t R, TCellAttributes, TCellAttrInfo& A) {
                  if (R % 2) A.BackColor = 0xF0F0F0;
                  A.HorzAlign = 2;
              };
              if (Kind == vkTree) {
                  G->SetIsTree(true);
                  G->OnQueryRowLevel = [](TObject*, int32_t R, uint8_t& L) { L = R <= 1 ? 0 : 1; };
                  G->OnQueryRowParent = [](TObject*, int32_t R, int32_t& P) { P = R <= 1 ? -1 : 1; };
              }
          }) {
        if (Kind != vkSelected) return;
        Grid->Selections()->Add(std::make_unique<rebarscope::TRangeSelection>(
                                    rebarscope::TGridRect{1, 1, 9, std::min(Rows - 1, 100000)}),
                                true);
        win32::ProcessMessages();
    }
};

void ViewArgs(benchmark::internal::Benchmark* B) {
    for (const int kind : {vkFlat, vkTree, vkSelected})
        for (const int rows : {100, 1000000})
            B->Args({rows, kind});
    B->Unit(benchmark::kMicrosecond);
}

template <typename Prepare, typename Act> void ViewTimed(benchmark::State& State, Prepare P, Act A) {
    ViewGridWindow W(static_cast<int32_t>(State.range(0)), static_cast<ViewKind>(State.range(1)));
    for (auto _ : State) {
        State.PauseTiming();
        P(W);
        State.ResumeTiming();
        A(W);
    }
}

void BM_ViewFullRepaint(benchmark::State& State) {
    ViewTimed(
        State, [](ViewGridWindow&) {},
        [](ViewGridWindow& W) {
            W.Grid->Invalidate();
            win32::ProcessMessages();
        });
}
BENCHMARK(BM_ViewFullRepaint)->Apply(ViewArgs);

void BM_ViewLineScroll(benchmark::State& State) {
    ViewTimed(
        State, [](ViewGridWindow& W) { W.Scroll(SB_TOP); }, [](ViewGridWindow& W) { W.Scroll(SB_LINEDOWN); });
}
BENCHMARK(BM_ViewLineScroll)->Apply(ViewArgs);

void BM_ViewThumbToMiddle(benchmark::State& State) {
    ViewTimed(
        State, [](ViewGridWindow& W) { W.Scroll(SB_TOP); },
        [](ViewGridWindow& W) { W.Scroll(SB_THUMBPOSITION, 64); });
}
BENCHMARK(BM_ViewThumbToMiddle)->Apply(ViewArgs);

void BM_ViewKeyDown(benchmark::State& State) {
    ViewTimed(
        State,
        [](ViewGridWindow& W) {
            W.Grid->SetRow(1);
            W.Scroll(SB_TOP);
            W.Grid->SetRow(W.Grid->VisibleRowCount());
            win32::ProcessMessages();
        },
        [](ViewGridWindow& W) { W.Key(VK_DOWN, false); });
}
BENCHMARK(BM_ViewKeyDown)->Apply(ViewArgs);

void BM_ViewKeyPgDn(benchmark::State& State) {
    ViewTimed(
        State,
        [](ViewGridWindow& W) {
            W.Grid->SetRow(1);
            W.Scroll(SB_TOP);
        },
        [](ViewGridWindow& W) { W.Key(VK_NEXT, false); });
}
BENCHMARK(BM_ViewKeyPgDn)->Apply(ViewArgs);

void BM_ViewKeyCtrlEnd(benchmark::State& State) {
    ViewTimed(
        State,
        [](ViewGridWindow& W) {
            W.Grid->SetRow(1);
            W.Scroll(SB_TOP);
        },
        [](ViewGridWindow& W) { W.Key(VK_END, true); });
}
BENCHMARK(BM_ViewKeyCtrlEnd)->Apply(ViewArgs);

} // namespace

BENCHMARK_MAIN();
