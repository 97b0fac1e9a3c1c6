// Opens the game in headless Chromium (Debian's, found on PATH or named by
// MOTMOT_CHROMIUM) at the site MOTMOT_WEB_URL serves, and drives it through
// window.motmot.run exactly as the headless tests drive the script driver.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

export const repo = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const site = process.env.MOTMOT_WEB_URL;
if (!site) throw new Error("MOTMOT_WEB_URL must name the served site (tests/web/run.sh sets it)");

function chromiumPath() {
  if (process.env.MOTMOT_CHROMIUM) return process.env.MOTMOT_CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
}

// Without the background-networking switches Chromium keeps reaching for hosts that
// a closed network refuses.
export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"],
  });
}

// A page of the game in `context`, once window.motmot exists; `errors` collects every
// console error and uncaught exception of the page.
export async function openGame(context, query = "?lang=en&seed=3") {
  const page = await context.newPage();
  const errors = [];
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  page.on("pageerror", (error) => errors.push(String(error)));
  // (A reload cancels the fetches in flight: those are not failures.)
  page.on("requestfailed", (request) => {
    if (request.failure()?.errorText !== "net::ERR_ABORTED") errors.push(`request failed: ${request.url()}`);
  });
  const game = { page, errors, run: (line) => page.evaluate((l) => window.motmot.run(l), line) };
  game.load = async () => {
    await page.goto(site + query);
    await page.waitForFunction(() => window.motmot, null, { timeout: 90000 });
  };
  game.reload = async () => {
    await page.reload();
    await page.waitForFunction(() => window.motmot, null, { timeout: 90000 });
  };
  await game.load();
  return game;
}

export async function prefs(game) {
  const [line] = await game.run("prefs");
  return JSON.parse(line);
}

// The stored list `key` ("words", "categories") as its items.
export function storedList(store, key) {
  return JSON.parse(store.strings[key] || '{"Items":[]}').Items;
}

// French name → word id, from a table with columns "id" and "fr".
export function frenchIds(table) {
  const [header, ...rows] = readFileSync(join(repo, table), "utf8").trim().split("\n").map((r) => r.split("\t"));
  const id = header.indexOf("id"), fr = header.indexOf("fr");
  return new Map(rows.map((r) => [r[fr], Number(r[id])]));
}

// The quiz card that shows the asked word, read from the screen as a player reads it.
export async function rightCard(game, ids, spriteOf) {
  const [shown] = await game.run("text txtWord");
  const word = shown.replace(/[ ?]+$/, "");
  for (const line of await game.run("dump groupCards")) {
    const card = JSON.parse(line);
    if (card.name.startsWith("imgWord") && card.visible && card.interactable && card.sprite === spriteOf(ids.get(word)))
      return card.name;
  }
  throw new Error(`no card shows ${JSON.stringify(word)}`);
}

// Runs the game's clock until `done()` holds (at most `seconds` of game time).
export async function waitUntil(game, done, seconds = 120) {
  for (let t = 0; t < seconds; t += 0.5) {
    if (await done()) return;
    await game.run("wait 0.5");
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`still waiting after ${seconds} s of game time`);
}
