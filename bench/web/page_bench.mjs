// The page's goals, measured in one run against floors of the same run:
//   navigation to the start screen ≤ 2 × the bare SDL page (bare.html), both served alike;
//   bytes transferred before the start screen ≤ 8 MB;
//   the frame loop's turn p99 < 16.7 ms on start, learn, quiz and falling words;
//   the heap in use flat over a walk through the words (200, the second 100 adding nothing).
// usage: MOTMOT_WEB_URL=http://127.0.0.1:PORT/ node page_bench.mjs [RUNS]
import { launch, openGame } from "../../tests/web/harness.mjs";

const site = process.env.MOTMOT_WEB_URL;
const runs = Number(process.argv[2] || 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const browser = await launch();

async function fresh() {
  return browser.newContext({ viewport: { width: 1280, height: 720 } });
}

// Milliseconds from navigation to `ready`, the bytes transferred until then, and
// when each step of the start ended (the page's marks, the code's download).
async function navigate(address, ready) {
  const context = await fresh();
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForFunction(ready, null, { timeout: 120000 });
  const result = await page.evaluate((readyText) => {
    const at = eval(readyText);
    const entries = [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")];
    const steps = { "wasm downloaded": entries.find((e) => e.name.endsWith(".wasm"))?.responseEnd };
    for (const mark of performance.getEntriesByType("mark")) steps[mark.name.replace("motmot-", "")] = mark.startTime;
    return { ms: at, steps, bytes: entries.filter((e) => e.responseEnd <= at).reduce((sum, e) => sum + e.transferSize, 0) };
  }, ready);
  await context.close();
  return result;
}

const game = [], bare = [];
for (let i = 0; i < runs; i++) {
  game.push(await navigate(site + "?lang=en", "window.motmotReadyAt"));
  bare.push(await navigate(site + "bench/bare.html", "window.bareReady"));
}
const gameMs = median(game.map((r) => r.ms)), bareMs = median(bare.map((r) => r.ms));
console.log(`navigation to the start screen: ${gameMs.toFixed(0)} ms (median of ${runs}), bare SDL page ` +
  `${bareMs.toFixed(0)} ms: ${(gameMs / bareMs).toFixed(2)} × (goal ≤ 2)`);
const steps = Object.keys(game[0].steps).map((step) => [step, median(game.map((r) => r.steps[step] ?? NaN))])
  .sort((x, y) => x[1] - y[1]);
console.log(`  steps of the start (ms after navigation, medians): ${steps.map(([s, ms]) => `${s} ${ms.toFixed(0)}`).join(", ")}`);
console.log(`bytes before the start screen: ${(median(game.map((r) => r.bytes)) / 1e6).toFixed(2)} MB ` +
  `(goal ≤ 8 MB; the bare page ${(median(bare.map((r) => r.bytes)) / 1e6).toFixed(2)} MB)`);

// Turn times of `seconds` of real play after `setUp`, with `act` every half second.
async function turns(name, setUp, act, seconds = 4) {
  const g = await openGame(await fresh());
  for (const line of setUp) await g.run(line);
  await g.page.evaluate(() => window.motmot.turnTimes());
  for (let t = 0; t < seconds * 2; t++) {
    if (act) await act(g, t);
    await sleep(500);
  }
  const times = await g.page.evaluate(() => window.motmot.turnTimes());
  console.log(`frame loop on ${name}: p99 ${percentile(times, 0.99).toFixed(2)} ms, median ` +
    `${median(times).toFixed(2)} ms over ${times.length} turns (goal p99 < 16.7 ms)`);
  await g.page.context().close();
}
await turns("start", [], null);
await turns("learn", ["click btnLearn"], (g, t) => g.page.keyboard.press(t % 4 === 3 ? "ArrowLeft" : "ArrowRight"));
await turns("quiz", ["click btnQuiz"], (g, t) => t % 3 === 0 && g.page.keyboard.press(String(1 + (t % 4))));
await turns("falling words", ["click btnFall"], (g, t) => t % 2 === 0 && g.page.keyboard.press("1"), 6);

// The heap over a walk through 200 words: learn sets of five, one after the other,
// sampled every 20 words; flat means that it stops growing once the renderer's and
// the sound's caches are full (the second hundred words add nothing).
{
  const g = await openGame(await fresh());
  await g.run("click btnLearn");
  const samples = [];
  for (let set = 1; set <= 40; set++) {
    for (let i = 0; i < 5; i++) await g.run("click btnNext");
    await g.run("click btnContinue");
    await sleep(100);
    if (set % 4 === 0) samples.push(await g.page.evaluate(() => [window.motmot.heapInUse(), window.motmot.heapSize()]));
  }
  const mb = (bytes) => (bytes / 1e6).toFixed(1);
  const shown = samples.map(([inUse], i) => `${(i + 1) * 20}: ${mb(inUse)}`).join(", ");
  console.log(`heap in use (MB) over 200 words: ${shown}; words 100 → 200 ${mb(samples[4][0])} → ` +
    `${mb(samples.at(-1)[0])} MB (goal: flat); wasm memory ${mb(samples[0][1])} → ${mb(samples.at(-1)[1])} MB`);
  await g.page.context().close();
}
await browser.close();
