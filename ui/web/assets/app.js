// The minimal page's behaviour: call one command and show its answer, list the events that the
// back end pushes. The host that shows the page provides the bridge `window.ondrelIpc` with
// invoke(command, args) -> Promise and listen(callback(event, payload)).
const bridge = window.ondrelIpc;
const resposta = document.getElementById("resposta");
const eventos = document.getElementById("eventos");

function mostrar(texto, erro) {
  resposta.textContent = texto;
  resposta.classList.toggle("erro", erro);
}

if (bridge) {
  bridge.listen((evento, payload) => {
    const item = document.createElement("li");
    item.textContent = `${evento}: ${JSON.stringify(payload)}`;
    eventos.prepend(item);
  });
} else {
  mostrar("sem ponte IPC: esta página só chama comandos dentro do aplicativo", true);
}

document.getElementById("chamada").addEventListener("submit", async (e) => {
  e.preventDefault();
  if (!bridge) return;
  let args;
  try {
    args = JSON.parse(document.getElementById("argumentos").value || "{}");
  } catch (err) {
    mostrar(`argumentos não são JSON: ${err.message}`, true);
    return;
  }
  try {
    const valor = await bridge.invoke(document.getElementById("comando").value, args);
    mostrar(JSON.stringify(valor, null, 2), false);
  } catch (err) {
    mostrar(typeof err === "string" ? err : JSON.stringify(err), true);
  }
});
