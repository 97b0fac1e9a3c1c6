// The game in a browser: the start screen, a learn set and a quiz set, progress
// kept over a reload, a category downloaded and kept, no console errors, and the
// start screen as the native game draws it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { frenchIds, launch, openGame, prefs, rightCard, storedList, waitUntil } from "./harness.mjs";

// A test that waits for longer than this has hung (a promise of the page never settled).
const limit = { timeout: 180000 };
let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

async function freshGame(options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, ...options });
  return openGame(context);
}

test("the start screen is shown, drawn and without console errors", limit, async () => {
  const game = await freshGame();
  assert.deepEqual(await game.run("scene"), ["start"]);
  await game.run("expect-text txtPoints \"0 pts\"");
  const shot = await game.page.locator("canvas").screenshot();
  assert.ok(shot.length > 20000, `the canvas holds a drawn screen, not ${shot.length} bytes of one colour`);
  await assert.rejects(game.run("expect-scene learn"), /error: .*expected scene "learn"/, "a failing command rejects with its error line");
  assert.deepEqual(game.errors, []);
  await game.page.context().close();
});

test("a learn set and a quiz set are played, and a reload keeps the progress", limit, async () => {
  const game = await freshGame();
  await game.run("click btnLearn");
  await game.run("expect-scene learn");
  for (let i = 0; i < 5; i++) await game.run("click btnNext");
  await game.run("expect-scene result");
  await game.run("back");
  await game.run("expect-scene start");

  const ids = frenchIds("core/data/catalogue.tsv");
  await game.run("click btnQuiz");
  await game.run("expect-scene gameQuiz");
  for (let turn = 0; turn < 5; turn++) {
    await game.run("click " + await rightCard(game, ids, (id) => `words/images/${id}`));
    await game.run("wait 2.5");
  }
  await game.run("wait 3");
  await game.run("expect-active checkpoint true");
  await game.run("click checkpoint/btnContinue");
  await game.run("expect-scene gameQuizResult");

  await game.reload();
  await game.run("expect-scene start");
  await game.run("expect-text txtPoints \"35 pts\"");
  const words = storedList(await prefs(game), "words");
  assert.equal(words.filter((w) => w.learnStatus === 1).length, 5, "five words learnt");
  assert.equal(words.filter((w) => w.quizStatus === 1).length, 5, "five words won in the quiz");
  assert.deepEqual(game.errors, []);
  await game.page.context().close();
});

test("a category is downloaded, installed and kept over a reload", limit, async () => {
  const game = await freshGame();
  const panel = "prefabPanelLearn2";
  await game.run("click btnLearnRestart");
  await game.run("expect-scene learnCategory");
  const offered = async () => (await game.run("dump")).map(JSON.parse)
    .some((row) => row.path.endsWith(`${panel}/btnDownload`) && row.visible);
  await waitUntil(game, offered);
  await game.run(`click ${panel}/btnDownload`);
  const installed = async () => storedList(await prefs(game), "categories")
    .some((c) => c.categoryID === 2 && c.categoryStatus === 4);
  await waitUntil(game, installed);

  await game.reload();
  assert.ok(await installed(), "the category is still stored as downloaded");
  await game.run("click btnLearnRestart");
  await game.run(`click ${panel}/btnLearn`);
  await game.run("expect-scene learn");
  const [card] = (await game.run("dump imgWord")).map(JSON.parse);
  assert.match(card.sprite, /^category2:images\//, "the card shows the installed package's picture");
  assert.deepEqual(game.errors, []);
  await game.page.context().close();
});

// Leaving the game in a tab: once what it stored is kept, a calm closing screen
// in the player's language offers to play again, which starts the game afresh.
test("quitting shows a closing screen whose button plays again, with the progress kept", limit, async () => {
  const game = await freshGame();
  await game.run("pref-int webTest 7");
  await game.run("key escape");
  await game.run("expect-scene quit");
  await game.page.evaluate(() => { window.motmot.run("click btnYes").catch(() => {}); });
  const closing = game.page.locator("#closing");
  await closing.waitFor({ state: "visible", timeout: 30000 });
  assert.match(await closing.innerText(), /Motmot is closed\.[\s\S]*Play again/);
  await Promise.all([game.page.waitForNavigation(), closing.getByRole("button").click()]);
  await game.page.waitForFunction(() => window.motmot, null, { timeout: 90000 });
  await game.run("expect-scene start");
  assert.equal((await prefs(game)).ints.webTest, 7, "what was stored before quitting is kept");
  assert.deepEqual(game.errors, []);
  await game.page.context().close();
});

// A server that answers too slowly: the download ends at its stall limit or at its
// deadline for the whole download, whichever comes first, with the desktop's sentences.
test("a download ends at its stall limit or its deadline", limit, async () => {
  const game = await freshGame();
  await game.page.route("**/packages/slow.bin", async (route) => {
    await new Promise((resolve) => setTimeout(resolve, 2500));
    await route.fulfill({ body: Buffer.alloc(1000) }).catch(() => {});
  });
  const cases = [
    [{ stallSeconds: 1, deadlineSeconds: 30 }, "The download stalled: no data came for a while."],
    [{ stallSeconds: 30, deadlineSeconds: 1 }, "The download took longer than 1 seconds."],
  ];
  for (const [limits, sentence] of cases) {
    const outcome = await game.page.evaluate((l) => Module.motmotDownload("packages/slow.bin", { maxBytes: 1 << 20, ...l },
      () => false).then((bytes) => `${bytes.length} bytes`, (error) => error.message), limits);
    assert.equal(outcome, sentence, JSON.stringify(limits));
  }
  await game.page.context().close();
});

// The page's canvas against the native game's headless screenshot of the same
// screens: at most 5 % of the pixels of the start screen may differ by more than 24
// levels in a channel; the learn card, whose picture arrives in the page and is
// decoded by the browser, must match closer (a picture in the wrong colours differs
// on about 3 %).
test("the start and learn screens at 1280 x 720 look as the native game draws them", { ...limit, skip: !process.env.MOTMOT_NATIVE }, async (t) => {
  const screens = [["start", [], 0.05], ["learn", ["click btnLearn", "wait 1"], 0.01]];
  const folder = mkdtempSync(join(tmpdir(), "motmot-native-"));
  try {
    for (const [name, lines, most] of screens) {
      const nativeShot = join(folder, `${name}.png`);
      execFileSync(process.env.MOTMOT_NATIVE, ["--headless", "--script", "-", "--data-dir", join(folder, `data-${name}`),
        "--seed", "3", "--system-language", "en", "--window", "1280x720"],
        { input: [...lines, `screenshot ${nativeShot}`].join("\n") + "\n" });
      const game = await freshGame({ deviceScaleFactor: 1 });
      for (const line of lines) await game.run(line);
      await game.page.waitForTimeout(1000);
      const pageShot = await game.page.locator("canvas").screenshot();
      const share = await game.page.evaluate(async ([a, b]) => {
        const pixels = async (base64) => {
          const image = new Image();
          image.src = "data:image/png;base64," + base64;
          await image.decode();
          const canvas = new OffscreenCanvas(image.width, image.height);
          const context = canvas.getContext("2d");
          context.drawImage(image, 0, 0);
          return context.getImageData(0, 0, image.width, image.height);
        };
        const [x, y] = [await pixels(a), await pixels(b)];
        if (x.width !== y.width || x.height !== y.height) return `sizes ${x.width}x${x.height} and ${y.width}x${y.height}`;
        let differing = 0;
        for (let i = 0; i < x.data.length; i += 4)
          if ([0, 1, 2].some((c) => Math.abs(x.data[i + c] - y.data[i + c]) > 24)) differing++;
        return differing / (x.width * x.height);
      }, [readFileSync(nativeShot).toString("base64"), pageShot.toString("base64")]);
      assert.equal(typeof share, "number", String(share));
      t.diagnostic(`${name}: ${(share * 100).toFixed(2)} % of the pixels differ by more than 24 levels`);
      assert.ok(share <= most, `${name}: ${(share * 100).toFixed(2)} % of the pixels differ by more than 24 levels`);
      await game.page.context().close();
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

// The browser's storage refusing: the game plays on and the start screen's banner says
// why, as for a full disk on the desktop; a store that could not be read is not written.
async function gameWithStorage(script) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  await context.addInitScript(script);
  return openGame(context);
}

async function banner(game) {
  await game.run("click btnLearn");
  await game.run("back");
  const [row] = (await game.run("dump panelStoreProblem")).map(JSON.parse);
  return row.active ? (await game.run("text txtStoreProblem"))[0] : "";
}

test("storage that cannot be opened leaves the game playing, with the banner", limit, async () => {
  const game = await gameWithStorage(() => {
    IDBFactory.prototype.open = () => { throw new DOMException("refused", "SecurityError"); };
  });
  await game.run("expect-scene start");
  assert.equal(await banner(game), "Progress cannot be saved: the browser's storage cannot be opened.");
  await game.run("click btnLearn");
  await game.run("click btnNext");
  await game.run("expect-text txtBar \"1 / 5\"");
  assert.deepEqual(game.errors, []);
  await game.page.context().close();
});

test("a full or failing storage shows the banner until a later sync succeeds", limit, async () => {
  const game = await gameWithStorage(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.storageFault === "full") throw new DOMException("quota", "QuotaExceededError");
      const request = put.apply(this, args);
      if (window.storageFault === "abort") this.transaction.abort();
      return request;
    };
  });
  for (const [fault, sentence] of [["full", "the browser's storage is full"], ["abort", "the browser's storage cannot be written"]]) {
    await game.page.evaluate((f) => { window.storageFault = f; }, fault);
    await game.run("pref-int webTest 1");
    assert.equal(await banner(game), `Progress cannot be saved: ${sentence}.`, fault);
    await game.page.evaluate(() => { window.storageFault = null; });
    await game.run("pref-int webTest 2");
    assert.equal(await banner(game), "", `the banner goes once the storage takes writes again (${fault})`);
  }
  await game.reload();
  assert.equal((await prefs(game)).ints.webTest, 2, "the last value reached the storage");
  // The reason in the player's language.
  await game.run("pref-string interfaceLanguage fr");
  await game.reload();
  await game.page.evaluate(() => { window.storageFault = "full"; });
  await game.run("pref-int webTest 3");
  assert.equal(await banner(game), "Impossible d'enregistrer la progression : le stockage du navigateur est plein.");
  await game.page.context().close();
});

// The interface in another language comes from its catalogue in the first download,
// drawn with the cut-down Japanese face.
test("the interface speaks the chosen language after a reload", limit, async () => {
  const game = await freshGame();
  await game.run("pref-string interfaceLanguage jp");
  await game.reload();
  await game.run("click btnLearn");
  await game.run("expect-text txtTitle 単語カード");
  assert.deepEqual(game.errors, []);
  await game.page.context().close();
});
